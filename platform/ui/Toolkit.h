#pragma once

// The backend that shows the forms: it makes a peer for every control of a loaded form,
// shows popup menus and file dialogs, and moves a window the way the window system moves it.
// The headless backend (HeadlessToolkit.h) is in force unless the program started another
// (ui/qt/StartToolkit.h).

#include "ui/CommonDialog.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace win::ui {

class Control;
class ControlPeer;
class Form;
class Menu;

struct ScreenSize {
    int width = 1024;
    int height = 768;
};

class Toolkit {
public:
    virtual ~Toolkit() = default;
    // Null when the backend shows nothing of the control.
    virtual std::unique_ptr<ControlPeer> createPeer(Control& control) = 0;
    // The item chosen among the menu's items at (x, y) of the form, or null.
    virtual Menu* popupMenu(Form& form, Menu& menu, int x, int y) = 0;
    // The host file chosen, or nothing when the user cancelled.
    virtual std::optional<std::filesystem::path> chooseFile(const FileDialogRequest& request) = 0;
    // The window system moves the form with the mouse, as if its title bar were dragged.
    virtual void startSystemMove(Form& form) = 0;
    virtual ScreenSize screen() = 0;
};

Toolkit& CurrentToolkit();
// Null gives the headless backend back.
void SetToolkit(Toolkit* toolkit);

// The program's folder as a Windows path (App.Path), without a trailing backslash.
std::string AppPath();

} // namespace win::ui
