#pragma once

// A message box that does not care which toolkit shows it: the Qt backend for people, the
// headless backend for tests (it records every box and answers as the test scripted).

#include "machine/WinTypes.h"

#include <deque>
#include <string>
#include <vector>

namespace win {

inline constexpr UINT MB_OK = 0x00;
inline constexpr UINT MB_OKCANCEL = 0x01;
inline constexpr UINT MB_YESNOCANCEL = 0x03;
inline constexpr UINT MB_YESNO = 0x04;
inline constexpr UINT MB_ICONERROR = 0x10; // critical
inline constexpr UINT MB_ICONQUESTION = 0x20;
inline constexpr UINT MB_ICONEXCLAMATION = 0x30;
inline constexpr UINT MB_ICONINFORMATION = 0x40;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// The answer of the box; style holds one button set and one icon.
int MessageBox(const std::string& text, const std::string& title, UINT style);

// The answer of the box's first button: IDYES for the Yes/No sets, IDOK otherwise.
int FirstButtonAnswer(UINT style);

struct ShownMessageBox {
    std::string text;
    std::string title;
    UINT style = 0;
    int answer = 0;
};

class MessageBoxBackend {
public:
    virtual ~MessageBoxBackend() = default;
    virtual int show(const std::string& text, const std::string& title, UINT style) = 0;
};

// Records each box; answers with the scripted answers in turn, then with the box's first
// button (IDOK or IDYES).
class HeadlessMessageBoxes : public MessageBoxBackend {
public:
    int show(const std::string& text, const std::string& title, UINT style) override;
    void scriptAnswer(int answer) { answers_.push_back(answer); }
    const std::vector<ShownMessageBox>& shown() const { return shown_; }
    void clear() { shown_.clear(); }

private:
    std::deque<int> answers_;
    std::vector<ShownMessageBox> shown_;
};

// The backend in force. Without one set: the toolkit's that the program started (Qt's
// message boxes, ui/qt/StartToolkit.h) unless the environment variable ZQ_UI is "headless";
// otherwise the box is appended to the machine's file "messageboxes.log" (so that a test sees
// the boxes of a process without a window, such as a server started by D-Bus) and answered
// with its first button.
void SetMessageBoxBackend(MessageBoxBackend* backend);
MessageBoxBackend* CurrentMessageBoxBackend();
// Set by the toolkit a program starts; null gives the log back.
void SetToolkitMessageBoxBackend(MessageBoxBackend* backend);

// The boxes of the machine's "messageboxes.log", oldest first, from every process.
std::vector<ShownMessageBox> RecordedMessageBoxes();

} // namespace win
