/*
 * Holds a control's generic state, registers the control with its form and gates user actions on
 * the chain of containers. Each setter stores its value and notifies the peer, which does nothing
 * until a peer is set. The user-action members run their handler only when the control is
 * reachable.
 */
#include "ui/Control.h"

#include "ui/Form.h"
#include "ui/Toolkit.h"

namespace win::ui {

Control::Control(Form& form, std::string name, Control* container)
    : form_(form), name_(std::move(name)), container_(container) {
    // A form is a control of itself, and it is not added to itself.
    if (static_cast<Control*>(&form_) != this)
        form_.addControl(this);
}

Control::~Control() {
    // The peer goes before the control leaves its form.
    peer_.reset();
    if (static_cast<Control*>(&form_) != this)
        form_.removeControl(this);
}

void Control::setVisible(bool visible) {
    // Visibility and enabling notify only on a change; the geometry setters notify every time.
    if (visible_ == visible)
        return;
    visible_ = visible;
    notify(Property::Visible);
}

void Control::setEnabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    notify(Property::Enabled);
}

void Control::setLeft(int left) {
    left_ = left;
    notify(Property::Geometry);
}

void Control::setTop(int top) {
    top_ = top;
    notify(Property::Geometry);
}

void Control::setWidth(int width) {
    width_ = width;
    notify(Property::Geometry);
}

void Control::setHeight(int height) {
    height_ = height;
    notify(Property::Geometry);
}

void Control::move(int left, int top, int width, int height) {
    // The virtual setters are used, so a control that refuses one stops there. On a ComboBox,
    // left, top and width are set and then setHeight throws.
    setLeft(left);
    setTop(top);
    setWidth(width);
    setHeight(height);
}

bool Control::shown() const {
    // Walks up through the containers, then asks the form itself.
    for (const Control* c = this; c; c = c->container_)
        if (!c->visible_)
            return false;
    return form_.Visible();
}

bool Control::reachable() const {
    // A hidden control counts as unreachable here, as well as a disabled one.
    for (const Control* c = this; c; c = c->container_)
        if (!c->enabled_ || !c->visible_)
            return false;
    return form_.Enabled();
}

int Control::formLeft() const {
    int x = 0;
    // Sums the offsets up the chain and stops at the form, so the form's own position is left out.
    // Left 10 inside a container at 100 gives 110.
    for (const Control* c = this; c && static_cast<const Control*>(&form_) != c; c = c->container_)
        x += c->left_;
    return x;
}

int Control::formTop() const {
    int y = 0;
    for (const Control* c = this; c && static_cast<const Control*>(&form_) != c; c = c->container_)
        y += c->top_;
    return y;
}

void Control::click() {
    if (reachable() && onClick)
        onClick();
}

void Control::doubleClick() {
    if (reachable() && onDblClick)
        onDblClick();
}

void Control::pressMouse(int button, int shift, int x, int y) {
    if (reachable() && onMouseDown)
        onMouseDown(button, shift, x, y);
}

void Control::moveMouse(int buttons, int shift, int x, int y) {
    if (reachable() && onMouseMove)
        onMouseMove(buttons, shift, x, y);
}

void Control::releaseKey(int keyCode, int shift) {
    if (reachable() && onKeyUp)
        onKeyUp(keyCode, shift);
}

void Control::setPeer(std::unique_ptr<ControlPeer> peer) {
    peer_ = std::move(peer);
}

void Control::notify(Property property) {
    if (peer_)
        peer_->changed(property);
}

} // namespace win::ui
