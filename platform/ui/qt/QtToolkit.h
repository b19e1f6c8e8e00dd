#pragma once

// The Qt Widgets backend: a frameless top-level window per form with its own taskbar entry
// (the title and icon of the taskbar proxy when the form has one), a widget per control, real
// popup menus, file dialogs and message boxes, and the window system's own move.

#include "ui/Toolkit.h"

class QWidget;

namespace win::ui {

class QtToolkit : public Toolkit {
public:
    std::unique_ptr<ControlPeer> createPeer(Control& control) override;
    Menu* popupMenu(Form& form, Menu& menu, int x, int y) override;
    std::optional<std::filesystem::path> chooseFile(const FileDialogRequest& request) override;
    void startSystemMove(Form& form) override;
    ScreenSize screen() override;
};

// The widget that shows a control (or form) under the Qt backend; null when it has none.
QWidget* WidgetOf(const Control& control);

} // namespace win::ui
