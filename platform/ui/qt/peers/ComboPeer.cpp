// A combo box: the user's choice handed to the control, the program's own changes shown
// without echoing back.

#include "ui/Controls.h"
#include "ui/qt/peers/Peer.h"
#include "ui/qt/peers/Peers.h"

#include <QComboBox>
#include <algorithm>

namespace win::ui::widgets {

namespace {

class ComboPeer : public Peer {
public:
    ComboPeer(ComboBox& combo, QWidget* parent)
        : Peer(combo, new QComboBox(parent)), combo_(combo) {
        auto* w = static_cast<QComboBox*>(widget_.data());
        // Mouse and key-release input goes to the control, with clicks left off.
        forward(w);
        // activated comes only from the user's choice, never from setCurrentIndex, so only a user
        // pick reaches choose().
        QObject::connect(w, &QComboBox::activated, w, [this](int index) { combo_.choose(index); });
    }

protected:
    void show(Property property) override {
        auto* w = static_cast<QComboBox*>(widget_.data());
        // The list is rebuilt whole; signals are held so clearing and refilling emit nothing.
        if (property == Property::Items) {
            const QSignalBlocker block(w);
            w->clear();
            for (const auto& item : combo_.items())
                w->addItem(text(item));
        }
        // After new items the index is set again, because clear() reset it.
        if (property == Property::Items || property == Property::ListIndex) {
            const QSignalBlocker block(w);
            w->setCurrentIndex(combo_.ListIndex());
        }
        // This runs after the base has applied the control's full geometry, so the height is
        // overridden by the size hint; a Width of -5 gives a width of 0.
        if (property == Property::Geometry || property == Property::Items)
            w->resize(std::max(0, combo_.Width()), w->sizeHint().height());
    }

private:
    ComboBox& combo_;
};

} // namespace

std::unique_ptr<ControlPeer> MakeComboPeer(ComboBox& combo, QWidget* parent) {
    return made<ComboPeer>(combo, parent);
}

} // namespace win::ui::widgets
