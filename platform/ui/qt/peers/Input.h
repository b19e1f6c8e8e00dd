#pragma once

// Qt's mouse buttons, modifiers and keys as the programs know them, and the input of a widget
// handed to its control.

#include <QObject>
#include <Qt>

namespace win::ui {
class Control;
}

namespace win::ui::widgets {

int buttonsOf(Qt::MouseButtons buttons);
int shiftOf(Qt::KeyboardModifiers modifiers);
// The key codes the programs test; letters and digits are their upper-case character.
int keyCodeOf(int key);

// Mouse and key input of a widget (its parent), handed to its control.
class InputForwarder : public QObject {
public:
    // `clicks`: a press and release of the left button over the widget is a click.
    InputForwarder(Control& control, QObject* parent, bool clicks = false)
        : QObject(parent), control_(&control), clicks_(clicks) {}
    // The control is gone: nothing more reaches it.
    void detach() { control_ = nullptr; }

protected:
    bool eventFilter(QObject*, QEvent* event) override;

private:
    Control* control_;
    bool clicks_;
};

} // namespace win::ui::widgets
