// A check box: a click toggles the control, which says what is shown (grayed included).

#include "ui/Controls.h"
#include "ui/qt/peers/Peer.h"
#include "ui/qt/peers/Peers.h"

#include <QCheckBox>

namespace win::ui::widgets {

namespace {

// Control and widget are linked both ways: a click changes the control, and the control's value is
// what gets shown.
class CheckPeer : public Peer {
public:
    CheckPeer(CheckBox& check, QWidget* parent)
        : Peer(check, new QCheckBox(parent)), check_(check) {
        auto* w = static_cast<QCheckBox*>(widget_.data());
        // A click alternates between checked and unchecked; the grayed look comes only from show,
        // which reads the control's value.
        w->setTristate(false);
        // After the toggle, the box is set again from the control, so the control's value, not
        // Qt's own toggle, decides what stays shown.
        QObject::connect(w, &QCheckBox::clicked, w, [this] {
            check_.toggle();
            show(Property::Value);
        });
    }

protected:
    void show(Property property) override {
        if (property != Property::Value)
            return;
        auto* w = static_cast<QCheckBox*>(widget_.data());
        // Signals are held while the program's value is shown, so nothing the box emits reaches
        // back to the control.
        const QSignalBlocker block(w);
        w->setCheckState(check_.Value() == kChecked  ? Qt::Checked
                         : check_.Value() == kGrayed ? Qt::PartiallyChecked
                                                     : Qt::Unchecked);
    }

private:
    CheckBox& check_;
};

} // namespace

std::unique_ptr<ControlPeer> MakeCheckPeer(CheckBox& check, QWidget* parent) {
    return made<CheckPeer>(check, parent);
}

} // namespace win::ui::widgets
