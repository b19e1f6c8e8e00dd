#pragma once

// The backend of a process without a window: each box becomes one line of the machine's file
// "messageboxes.log" (style, answer, title and text, tab-separated, with tabs, line breaks and
// backslashes escaped) and is answered with its first button.

#include "ui/MessageBox.h"

namespace win {

class MessageBoxLog : public MessageBoxBackend {
public:
    int show(const std::string& text, const std::string& title, UINT style) override;
};

} // namespace win
