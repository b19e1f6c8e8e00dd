/*
 * Shared plumbing of the Qt peers: picture and text conversion, showing the generic properties,
 * forwarding input, and taking the widget down. A peer is built in two steps: the base constructor
 * shows geometry and enabled, then made() calls showAll once the subclass exists, because show is
 * virtual. Later changes go through changed(), generic properties first, then the subclass's.
 */
#include "ui/qt/peers/Peer.h"

#include <algorithm>

namespace win::ui::widgets {

QPixmap pixmapOf(const Picture& picture) {
    // An empty picture gives a null pixmap, which PaintedWidget does not draw.
    return picture ? QPixmap::fromImage(*picture.image()) : QPixmap();
}

QString text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// Visible is left to the end of showAll, so a widget appears only after all its properties are
// shown.
Peer::Peer(Control& control, QWidget* widget) : control_(control), widget_(widget) {
    showGeneric(Property::Geometry);
    showGeneric(Property::Enabled);
}

Peer::~Peer() {
    // A forwarder whose widget has already been deleted is skipped.
    for (const auto& forwarder : forwarders_)
        if (forwarder)
            forwarder->detach();
    if (widget_) {
        // Signals are held before hiding, so neither the hide nor the later deletion reaches
        // lambdas that capture this peer.
        widget_->blockSignals(true);
        widget_->hide();
        widget_->deleteLater();
    }
}

void Peer::changed(Property property) {
    // The widget may already be deleted, for example with its parent window; the QPointer is then
    // null and the change is dropped.
    if (!widget_)
        return;
    showGeneric(property);
    show(property);
}

void Peer::showAll() {
    for (Property p : {Property::Caption, Property::Picture, Property::Items, Property::ListIndex,
                       Property::Value, Property::Range, Property::Alignment, Property::Icon,
                       Property::TaskbarIdentity})
        show(p);
    showGeneric(Property::Visible);
}

void Peer::forward(QWidget* target, bool clicks) {
    auto* forwarder = new InputForwarder(control_, target, clicks);
    target->installEventFilter(forwarder);
    forwarders_.push_back(forwarder);
}

void Peer::showGeneric(Property property) {
    switch (property) {
    case Property::Visible:
        widget_->setVisible(control_.Visible());
        break;
    case Property::Enabled:
        widget_->setEnabled(control_.Enabled());
        break;
    case Property::Geometry:
        widget_->setGeometry(control_.Left(), control_.Top(), std::max(0, control_.Width()),
                             std::max(0, control_.Height()));
        break;
    default:
        break;
    }
}

} // namespace win::ui::widgets
