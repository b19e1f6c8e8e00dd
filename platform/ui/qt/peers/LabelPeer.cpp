// A label: its caption painted with its alignment, a click when the left button is released
// over it.

#include "ui/Controls.h"
#include "ui/qt/peers/PaintedWidget.h"
#include "ui/qt/peers/Peer.h"
#include "ui/qt/peers/Peers.h"

namespace win::ui::widgets {

namespace {

class LabelPeer : public Peer {
public:
    LabelPeer(Label& label, QWidget* parent)
        : Peer(label, new PaintedWidget(parent)), label_(label) {
        // Clicks are on: releasing the left button over the label is a click.
        forward(widget_, true);
    }

protected:
    void show(Property property) override {
        auto* w = static_cast<PaintedWidget*>(widget_.data());
        // Only Caption and Alignment change the widget's fields; any other property just leads to
        // the repaint below.
        if (property == Property::Caption)
            w->caption = text(label_.Caption());
        else if (property == Property::Alignment)
            w->alignment = label_.alignment() == Alignment::Center ? Qt::AlignHCenter | Qt::AlignTop
                           : label_.alignment() == Alignment::Right ? Qt::AlignRight | Qt::AlignTop
                                                                    : Qt::AlignLeft | Qt::AlignTop;
        // paintEvent reads caption and alignment as they currently are, so a repaint after any
        // property shows the current state.
        w->update();
    }

private:
    Label& label_;
};

} // namespace

std::unique_ptr<ControlPeer> MakeLabelPeer(Label& label, QWidget* parent) {
    return made<LabelPeer>(label, parent);
}

} // namespace win::ui::widgets
