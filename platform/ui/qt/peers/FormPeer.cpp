// A form's window: frameless, laid out in pixels, its title and icon those of its taskbar
// entry; the window system's close is handed to the form, which decides.

#include "ui/Form.h"
#include "ui/qt/peers/PaintedWidget.h"
#include "ui/qt/peers/Peer.h"
#include "ui/qt/peers/Peers.h"

#include <QCloseEvent>
#include <QCursor>
#include <QIcon>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>
#include <algorithm>

namespace win::ui::widgets {

namespace {

class FormWidget : public PaintedWidget {
public:
    explicit FormWidget(Form& form) : PaintedWidget(nullptr), form_(&form) {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setAttribute(Qt::WA_DeleteOnClose, false);
        // Laid out in pixels, so its text is sized in pixels too, whatever the desktop's font.
        QFont pixels = font();
        pixels.setPixelSize(12);
        setFont(pixels);
        setMouseTracking(false);
    }

    void beginMove() {
        if (windowHandle() && windowHandle()->startSystemMove())
            return;
        // No move of the window system's (the offscreen platform): follow the mouse here.
        moving_ = true;
        offset_ = QCursor::pos() - pos();
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (!form_)
            return;
        const QPoint at = e->position().toPoint();
        form_->pressMouse(buttonsOf(e->button()), shiftOf(e->modifiers()), at.x(), at.y());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (moving_) {
            move(QCursor::pos() - offset_);
            return;
        }
        if (!form_)
            return;
        const QPoint at = e->position().toPoint();
        form_->moveMouse(buttonsOf(e->buttons()), shiftOf(e->modifiers()), at.x(), at.y());
    }
    void mouseReleaseEvent(QMouseEvent*) override { moving_ = false; }
    void moveEvent(QMoveEvent*) override {
        if (form_)
            form_->movedByUser(x(), y());
    }
    void closeEvent(QCloseEvent* e) override {
        // The form decides, after this event: its close check may refuse, and its unloading
        // removes the window.
        e->ignore();
        QTimer::singleShot(0, this, [this] {
            if (form_)
                form_->closeRequested();
        });
    }

public:
    // The form is gone: nothing more reaches it.
    void detach() { form_ = nullptr; }

private:
    Form* form_;
    bool moving_ = false;
    QPoint offset_;
};

class FormPeer : public Peer {
public:
    explicit FormPeer(Form& form) : Peer(form, new FormWidget(form)), form_(form) {
        formWidget()->setFixedSize(std::max(0, form.Width()), std::max(0, form.Height()));
    }
    ~FormPeer() override {
        if (widget_)
            formWidget()->detach();
    }
    FormWidget* formWidget() const { return static_cast<FormWidget*>(widget_.data()); }

protected:
    void show(Property property) override {
        switch (property) {
        case Property::Geometry:
            formWidget()->setFixedSize(std::max(0, form_.Width()), std::max(0, form_.Height()));
            if (formWidget()->pos() != QPoint(form_.Left(), form_.Top()))
                formWidget()->move(form_.Left(), form_.Top());
            break;
        case Property::Picture:
            formWidget()->pixmap = pixmapOf(form_.Picture());
            formWidget()->update();
            break;
        case Property::Icon:
        case Property::TaskbarIdentity:
            formWidget()->setWindowTitle(text(form_.taskbarTitle()));
            formWidget()->setWindowIcon(QIcon(pixmapOf(form_.taskbarIcon())));
            break;
        default:
            break;
        }
    }

private:
    Form& form_;
};

} // namespace

std::unique_ptr<ControlPeer> MakeFormPeer(Form& form) {
    return made<FormPeer>(form);
}

void BeginSystemMove(Form& form) {
    if (auto* peer = dynamic_cast<FormPeer*>(form.peer()))
        peer->formWidget()->beginMove();
}

} // namespace win::ui::widgets
