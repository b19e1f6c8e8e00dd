/*
 * Turns Qt's mouse buttons, modifiers and keys into the programs' masks and key codes.
 * InputForwarder, installed as an event filter on a widget, hands that widget's mouse presses,
 * moves, releases, double clicks and key releases to its control. It never consumes an event, so
 * the widget still handles each one itself.
 */
#include "ui/qt/peers/Input.h"

#include "ui/Control.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <map>

namespace win::ui::widgets {

// Each of the three buttons maps to one bit and any other button adds nothing; Left and Right held
// together give kLeftButton | kRightButton.
int buttonsOf(Qt::MouseButtons buttons) {
    return (buttons & Qt::LeftButton ? kLeftButton : 0) |
           (buttons & Qt::RightButton ? kRightButton : 0) |
           (buttons & Qt::MiddleButton ? kMiddleButton : 0);
}

int shiftOf(Qt::KeyboardModifiers modifiers) {
    return (modifiers & Qt::ShiftModifier ? kShiftMask : 0) |
           (modifiers & Qt::ControlModifier ? kCtrlMask : 0) |
           (modifiers & Qt::AltModifier ? kAltMask : 0);
}

// Keys outside the table and outside A–Z and 0–9 give 0; Qt's codes for letters and digits are
// their upper-case ASCII, so Key_A returns 65 unchanged.
int keyCodeOf(int key) {
    static const std::map<int, int> codes = {
        {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},    {Qt::Key_Return, 13}, {Qt::Key_Enter, 13},
        {Qt::Key_Escape, 27},   {Qt::Key_Space, 32}, {Qt::Key_Left, 37},   {Qt::Key_Up, 38},
        {Qt::Key_Right, 39},    {Qt::Key_Down, 40},  {Qt::Key_Insert, 45}, {Qt::Key_Delete, 46},
    };
    auto found = codes.find(key);
    if (found != codes.end())
        return found->second;
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return key;
    return 0;
}

bool InputForwarder::eventFilter(QObject*, QEvent* event) {
    // Once detached, every event passes on untouched.
    if (!control_)
        return false;
    Control& control = *control_;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        const QPoint at = e->position().toPoint();
        control.pressMouse(buttonsOf(e->button()), shiftOf(e->modifiers()), at.x(), at.y());
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        // A click needs clicks turned on, the left button, and the release inside the parent's
        // rectangle, so pressing and then dragging off before letting go is no click; the parent
        // is the widget forward() installed the filter on.
        if (clicks_ && e->button() == Qt::LeftButton &&
            static_cast<QWidget*>(parent())->rect().contains(e->position().toPoint()))
            control.click();
        break;
    }
    case QEvent::MouseButtonDblClick:
        control.doubleClick();
        break;
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        const QPoint at = e->position().toPoint();
        control.moveMouse(buttonsOf(e->buttons()), shiftOf(e->modifiers()), at.x(), at.y());
        break;
    }
    case QEvent::KeyRelease: {
        auto* e = static_cast<QKeyEvent*>(event);
        // Auto-repeat releases are dropped, so a held key reports one release.
        if (!e->isAutoRepeat())
            control.releaseKey(keyCodeOf(e->key()), shiftOf(e->modifiers()));
        break;
    }
    default:
        break;
    }
    // False lets the widget handle the event as well.
    return false;
}

} // namespace win::ui::widgets
