#pragma once

// What every peer of the Qt backend shares: the widget that shows its control, the generic
// properties (visible, enabled, geometry), and the input forwarded to the control.

#include "ui/Control.h"
#include "ui/Picture.h"
#include "ui/qt/peers/Input.h"

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

namespace win::ui::widgets {

QPixmap pixmapOf(const Picture& picture);
QString text(const std::string& utf8);

class Peer : public ControlPeer {
public:
    Peer(Control& control, QWidget* widget);
    // The widget goes once the event in hand is done: a click may close the window it is in.
    ~Peer() override;
    QWidget* widget() const { return widget_; }

    void changed(Property property) override;
    // Called once the subclass is complete.
    void showAll();

protected:
    virtual void show(Property) {}
    void forward(QWidget* target, bool clicks = false);
    Control& control_;
    QPointer<QWidget> widget_;
    std::vector<QPointer<InputForwarder>> forwarders_;

private:
    void showGeneric(Property property);
};

// A peer shown as it stands: made, then every property shown.
template <class P, class... A> std::unique_ptr<ControlPeer> made(A&&... args) {
    auto peer = std::make_unique<P>(std::forward<A>(args)...);
    peer->showAll();
    return peer;
}

} // namespace win::ui::widgets
