#pragma once

// The backend without a screen: the controls' properties are all there is. A test drives it
// as a user would (the user-action members of the controls, Form::pressMouseAt) and answers
// popup menus and file dialogs by script; without a script a popup chooses nothing and a
// dialog is cancelled, which is how a program runs without a display (its message boxes then
// go to the machine's log, MessageBox.h).
//
//   HeadlessToolkit toolkit;
//   SetToolkit(&toolkit);
//   toolkit.answerPopup([](Menu& menu) { return menu.child("ss_lst_add"); });
//   toolkit.answerFileDialog("/home/ann/a.doc");
//   ... SetToolkit(nullptr);

#include "ui/Toolkit.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace win::ui {

// An item of a popup menu as it was shown.
struct ShownMenuItem {
    std::string name;
    int index = -1;
    std::string caption;
    bool enabled = true;
    bool separator = false;
    std::vector<ShownMenuItem> items; // a submenu's visible items
};

struct ShownPopup {
    std::string menu;
    int x = 0;
    int y = 0;
    std::vector<ShownMenuItem> items; // the visible items
};

class HeadlessToolkit : public Toolkit {
public:
    std::unique_ptr<ControlPeer> createPeer(Control& control) override;
    Menu* popupMenu(Form& form, Menu& menu, int x, int y) override;
    std::optional<std::filesystem::path> chooseFile(const FileDialogRequest& request) override;
    void startSystemMove(Form& form) override;
    ScreenSize screen() override { return screen_; }

    // The next popup menu is answered by the function: the item it returns is chosen (null
    // chooses nothing). Popups without an answer choose nothing.
    void answerPopup(std::function<Menu*(Menu& menu)> answer);
    // The next file dialog chooses this host file (relative to the current folder), or is
    // cancelled when given nothing.
    void answerFileDialog(std::optional<std::filesystem::path> hostFile);
    // The next file dialog is answered by the function, which sees what the dialog shows and
    // may act meanwhile, as a user may while a dialog is open.
    using FileDialogAnswer =
        std::function<std::optional<std::filesystem::path>(const FileDialogRequest& request)>;
    void answerFileDialog(FileDialogAnswer answer);

    const std::vector<ShownPopup>& popups() const { return popups_; }
    const std::vector<FileDialogRequest>& dialogs() const { return dialogs_; }
    int systemMoves() const { return systemMoves_; }
    void setScreen(ScreenSize screen) { screen_ = screen; }

private:
    std::deque<std::function<Menu*(Menu&)>> popupAnswers_;
    std::deque<FileDialogAnswer> dialogAnswers_;
    std::vector<ShownPopup> popups_;
    std::vector<FileDialogRequest> dialogs_;
    int systemMoves_ = 0;
    ScreenSize screen_;
};

// The visible items of a menu as a popup shows them.
std::vector<ShownMenuItem> VisibleItems(const Menu& menu);

} // namespace win::ui
