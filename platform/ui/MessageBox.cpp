/*
 * Picks where a box goes: a backend set explicitly first, then the toolkit's unless ZQ_UI is
 * "headless", else the machine's log; HeadlessMessageBoxes answers from its script.
 */
#include "ui/MessageBox.h"

#include "ui/MessageBoxLog.h"

#include <cstdlib>
#include <cstring>

namespace win {

namespace {
MessageBoxBackend* chosenBackend = nullptr;
MessageBoxBackend* toolkitBackend = nullptr;

bool headlessByEnvironment() {
    // Read on each call, so changing the variable changes the choice while the process runs.
    const char* ui = std::getenv("ZQ_UI");
    return ui && std::strcmp(ui, "headless") == 0;
}
} // namespace

int FirstButtonAnswer(UINT style) {
    // The low four bits hold the button set: MB_YESNOCANCEL | MB_ICONQUESTION is 0x23, whose 0x03
    // answers IDYES.
    UINT buttons = style & 0x0F;
    return (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) ? IDYES : IDOK;
}

int HeadlessMessageBoxes::show(const std::string& text, const std::string& title, UINT style) {
    int answer = FirstButtonAnswer(style);
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
    }
    // Recorded with the answer it got, scripted or default.
    shown_.push_back({text, title, style, answer});
    return answer;
}

void SetMessageBoxBackend(MessageBoxBackend* backend) {
    chosenBackend = backend;
}

void SetToolkitMessageBoxBackend(MessageBoxBackend* backend) {
    toolkitBackend = backend;
}

MessageBoxBackend* CurrentMessageBoxBackend() {
    if (chosenBackend)
        return chosenBackend;
    static MessageBoxLog log;
    if (toolkitBackend && !headlessByEnvironment())
        return toolkitBackend;
    return &log;
}

int MessageBox(const std::string& text, const std::string& title, UINT style) {
    return CurrentMessageBoxBackend()->show(text, title, style);
}

} // namespace win
