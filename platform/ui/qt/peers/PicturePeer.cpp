// A picture box or an image: its picture painted at its top-left corner.

#include "ui/Controls.h"
#include "ui/qt/peers/PaintedWidget.h"
#include "ui/qt/peers/Peer.h"
#include "ui/qt/peers/Peers.h"

namespace win::ui::widgets {

namespace {

class PicturePeer : public Peer {
public:
    PicturePeer(Control& control, QWidget* parent) : Peer(control, new PaintedWidget(parent)) {
        // Clicks are on: releasing the left button over the picture is a click.
        forward(widget_, true);
    }

protected:
    void show(Property property) override {
        if (property != Property::Picture)
            return;
        auto* w = static_cast<PaintedWidget*>(widget_.data());
        // The picture is read by control kind: an Image uses Image's picture, and any other
        // control is treated as a PictureBox.
        const Picture& picture = control_.kind() == ControlKind::Image
                                     ? static_cast<Image&>(control_).Picture()
                                     : static_cast<PictureBox&>(control_).Picture();
        w->pixmap = pixmapOf(picture);
        // No background fill, so wherever the pixmap does not paint, the parent shows through.
        w->setAutoFillBackground(false);
        w->update();
    }
};

} // namespace

std::unique_ptr<ControlPeer> MakePicturePeer(Control& control, QWidget* parent) {
    return made<PicturePeer>(control, parent);
}

} // namespace win::ui::widgets
