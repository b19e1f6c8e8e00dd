#pragma once

// Message boxes for people: a modal QMessageBox, its first button the default.

#include "ui/MessageBox.h"

namespace win {

class QtMessageBoxes : public MessageBoxBackend {
public:
    int show(const std::string& text, const std::string& title, UINT style) override;
};

} // namespace win
