#pragma once

// A form: a top-level window with its controls, its background picture and icon, the load
// and close steps, popup menus, and its place in the window table (Windows.h), where it is a
// window of the class "ZqForm" owned at first by the program's hidden application window.
//
//   class Main : public Form {
//   public:
//       Main() : Form("frmMain") { onLoad = [this] { ... }; }
//       Label title{*this, "LblTitle"};     // controls after the form, so they go first
//   };
//   Main window;
//   window.Load();                          // window made, peers made, onLoad
//   window.Show();
//   return RunForms();                      // until the last form has unloaded

#include "ui/Control.h"
#include "ui/Picture.h"

#include <functional>
#include <string>
#include <vector>

namespace win::ui {

class Menu;

// Why a form is asked to close.
enum class UnloadMode {
    ControlMenu = 0, // the window system's close: the taskbar entry, the keyboard close
    Code = 1,        // the program unloads it
    Windows = 2,     // the session ends
    TaskManager = 3, // a process manager ends the program (SIGTERM)
};

enum class StartUpPosition { Manual, CenterScreen };

class Form : public Control {
public:
    explicit Form(std::string name);
    ~Form() override;
    ControlKind kind() const override { return ControlKind::Form; }

    const std::string& Caption() const { return caption_; }
    void setCaption(std::string caption);
    const ui::Picture& Picture() const { return picture_; }
    void setPicture(ui::Picture picture);
    const ui::Picture& Icon() const { return icon_; }
    void setIcon(ui::Picture icon);
    void setStartUpPosition(StartUpPosition position) { startUp_ = position; }

    bool loaded() const { return hWnd_ != 0; }
    HWND hWnd() const { return hWnd_; }

    std::function<void()> onLoad;
    // Makes the window (hidden) and the controls' peers, then runs onLoad. Once only.
    void Load();
    // Loads the form when it is not loaded; the first show of a centred form centres it.
    void Show();
    void Hide();

    std::function<void(int& cancel, UnloadMode mode)> onQueryUnload;
    std::function<void(int& cancel)> onUnload;
    // Asks onQueryUnload, then runs onUnload; either may cancel. True when the form is gone.
    bool Unload(UnloadMode mode = UnloadMode::Code);
    // Gone at once, without any event: the program ends.
    void Discard();

    // Shows the menu's visible items at (x, y) of the form; the item the user chooses is
    // clicked before this returns.
    void PopupMenu(Menu& menu, int x, int y);

    const std::vector<Control*>& controls() const { return controls_; }
    // The topmost shown control at (x, y) of the form, or null over the form's own surface.
    Control* controlAt(int x, int y) const;
    // What a user's mouse does at (x, y) of the form: the control there gets it, else the
    // form's own surface.
    void pressMouseAt(int button, int shift, int x, int y);
    void moveMouseAt(int buttons, int shift, int x, int y);

    // What the taskbar shows for the form: the title and big icon of its owner when that is a
    // visible application window (WS_EX_APPWINDOW), else the form's caption and icon.
    std::string taskbarTitle() const;
    ui::Picture taskbarIcon() const;

    // What the backend reports: the window system moved the window; it asks it to close.
    void movedByUser(int left, int top);
    void closeRequested();

    // Forms loaded in the process.
    static int loadedForms();

private:
    friend class Control;
    void addControl(Control* control);
    void removeControl(Control* control);
    void makePeers();
    void dropPeers();
    void teardown();

    std::string caption_;
    ui::Picture picture_;
    ui::Picture icon_;
    StartUpPosition startUp_ = StartUpPosition::Manual;
    bool shownOnce_ = false;
    HWND hWnd_ = 0;
    std::vector<Control*> controls_;
};

// Runs the thread's message loop until the last loaded form has unloaded; returns 0. A
// SIGTERM meanwhile asks every form to unload as a process manager's close does.
int RunForms();

namespace detail {
// From the window table: a window's owner, text or icons changed.
void windowChanged(HWND window);
// The form of a window, or null.
Form* formOfWindow(HWND window);
} // namespace detail

} // namespace win::ui
