#include "ui/qt/QtToolkit.h"

#include "files/Files.h"
#include "ui/Controls.h"
#include "ui/Form.h"
#include "ui/Menu.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <map>

namespace win::ui {

namespace {

constexpr int kProgressSteps = 10000;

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

// The key codes the programs test; letters and digits are their upper-case character.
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

QPixmap pixmapOf(const Picture& picture) {
    return picture ? QPixmap::fromImage(*picture.image()) : QPixmap();
}

QString text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// Mouse and key input of a widget, handed to its control.
class InputForwarder : public QObject {
public:
    // `clicks`: a press and release of the left button over the widget is a click.
    InputForwarder(Control& control, QObject* parent, bool clicks = false)
        : QObject(parent), control_(&control), clicks_(clicks) {}
    // The control is gone: nothing more reaches it.
    void detach() { control_ = nullptr; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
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
            if (!e->isAutoRepeat())
                control.releaseKey(keyCodeOf(e->key()), shiftOf(e->modifiers()));
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    Control* control_;
    bool clicks_;
};

// A widget that paints a picture at its top-left corner (picture boxes, images, and the text
// of labels).
class PaintedWidget : public QWidget {
public:
    explicit PaintedWidget(QWidget* parent) : QWidget(parent) {}
    QPixmap pixmap;
    QString caption;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (!pixmap.isNull())
            painter.drawPixmap(0, 0, pixmap);
        if (!caption.isEmpty())
            painter.drawText(rect(), static_cast<int>(alignment | Qt::TextWordWrap), caption);
    }
};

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

class ListWidget : public QListWidget {
public:
    ListWidget(ListBox& list, QWidget* parent) : QListWidget(parent), list_(&list) {
        setSelectionMode(QAbstractItemView::SingleSelection);
        setAcceptDrops(true);
        viewport()->setAcceptDrops(true);
        setDragDropMode(QAbstractItemView::DropOnly);
    }

protected:
    // A right click opens the program's menu on the entry selected before: it selects nothing.
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::RightButton) {
            e->accept();
            return;
        }
        QListWidget::mousePressEvent(e);
    }
    void dragEnterEvent(QDragEnterEvent* e) override { acceptFiles(e); }
    void dragMoveEvent(QDragMoveEvent* e) override { acceptFiles(e); }
    void dropEvent(QDropEvent* e) override {
        std::vector<std::string> files;
        for (const QUrl& url : e->mimeData()->urls())
            if (url.isLocalFile())
                files.push_back(url.toLocalFile().toStdString());
        e->acceptProposedAction();
        if (list_)
            list_->dropFiles(files);
    }

public:
    void detach() { list_ = nullptr; }

private:
    template <class E> void acceptFiles(E* e) {
        if (list_ && list_->acceptsFileDrops() && e->mimeData()->hasUrls())
            e->acceptProposedAction();
        else
            e->ignore();
    }
    ListBox* list_;
};

class Peer : public ControlPeer {
public:
    Peer(Control& control, QWidget* widget) : control_(control), widget_(widget) {
        showGeneric(Property::Geometry);
        showGeneric(Property::Enabled);
    }
    // The widget goes once the event in hand is done: a click may close the window it is in.
    ~Peer() override {
        for (const auto& forwarder : forwarders_)
            if (forwarder)
                forwarder->detach();
        if (widget_) {
            widget_->blockSignals(true);
            widget_->hide();
            widget_->deleteLater();
        }
    }
    QWidget* widget() const { return widget_; }

    void changed(Property property) override {
        if (!widget_)
            return;
        showGeneric(property);
        show(property);
    }
    // Called once the subclass is complete.
    void showAll() {
        for (Property p : {Property::Caption, Property::Picture, Property::Items,
                           Property::ListIndex, Property::Value, Property::Range,
                           Property::Alignment, Property::Icon, Property::TaskbarIdentity})
            show(p);
        showGeneric(Property::Visible);
    }

protected:
    virtual void show(Property) {}
    void forward(QWidget* target, bool clicks = false) {
        auto* forwarder = new InputForwarder(control_, target, clicks);
        target->installEventFilter(forwarder);
        forwarders_.push_back(forwarder);
    }
    Control& control_;
    QPointer<QWidget> widget_;
    std::vector<QPointer<InputForwarder>> forwarders_;

private:
    void showGeneric(Property property) {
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

class LabelPeer : public Peer {
public:
    LabelPeer(Label& label, QWidget* parent)
        : Peer(label, new PaintedWidget(parent)), label_(label) {
        forward(widget_, true);
    }

protected:
    void show(Property property) override {
        auto* w = static_cast<PaintedWidget*>(widget_.data());
        if (property == Property::Caption)
            w->caption = text(label_.Caption());
        else if (property == Property::Alignment)
            w->alignment = label_.alignment() == Alignment::Center ? Qt::AlignHCenter | Qt::AlignTop
                           : label_.alignment() == Alignment::Right ? Qt::AlignRight | Qt::AlignTop
                                                                    : Qt::AlignLeft | Qt::AlignTop;
        w->update();
    }

private:
    Label& label_;
};

class PicturePeer : public Peer {
public:
    PicturePeer(Control& control, QWidget* parent) : Peer(control, new PaintedWidget(parent)) {
        forward(widget_, true);
    }

protected:
    void show(Property property) override {
        if (property != Property::Picture)
            return;
        auto* w = static_cast<PaintedWidget*>(widget_.data());
        const Picture& picture = control_.kind() == ControlKind::Image
                                     ? static_cast<Image&>(control_).Picture()
                                     : static_cast<PictureBox&>(control_).Picture();
        w->pixmap = pixmapOf(picture);
        w->setAutoFillBackground(false);
        w->update();
    }
};

class ListPeer : public Peer {
public:
    ListPeer(ListBox& list, QWidget* parent)
        : Peer(list, new ListWidget(list, parent)), list_(list) {
        auto* w = static_cast<ListWidget*>(widget_.data());
        forward(w->viewport());
        forward(w);
        // The selection, not the current row: a list that takes the focus makes its first
        // entry current without selecting it.
        QObject::connect(w, &QListWidget::itemSelectionChanged, w, [this, w] {
            const QList<QListWidgetItem*> selected = w->selectedItems();
            const int row = selected.isEmpty() ? -1 : w->row(selected.front());
            if (!syncing_ && row != list_.ListIndex())
                list_.selectEntry(row);
        });
    }
    ~ListPeer() override {
        if (widget_)
            static_cast<ListWidget*>(widget_.data())->detach();
    }

protected:
    void show(Property property) override {
        auto* w = static_cast<ListWidget*>(widget_.data());
        syncing_ = true;
        if (property == Property::Items) {
            w->clear();
            for (const auto& item : list_.items())
                w->addItem(text(item));
        }
        if (property == Property::Items || property == Property::ListIndex) {
            w->setCurrentRow(list_.ListIndex());
            if (list_.ListIndex() < 0)
                w->clearSelection();
        }
        syncing_ = false;
    }

private:
    ListBox& list_;
    bool syncing_ = false;
};

class ComboPeer : public Peer {
public:
    ComboPeer(ComboBox& combo, QWidget* parent)
        : Peer(combo, new QComboBox(parent)), combo_(combo) {
        auto* w = static_cast<QComboBox*>(widget_.data());
        forward(w);
        QObject::connect(w, &QComboBox::activated, w, [this](int index) { combo_.choose(index); });
    }

protected:
    void show(Property property) override {
        auto* w = static_cast<QComboBox*>(widget_.data());
        if (property == Property::Items) {
            const QSignalBlocker block(w);
            w->clear();
            for (const auto& item : combo_.items())
                w->addItem(text(item));
        }
        if (property == Property::Items || property == Property::ListIndex) {
            const QSignalBlocker block(w);
            w->setCurrentIndex(combo_.ListIndex());
        }
        if (property == Property::Geometry || property == Property::Items)
            w->resize(std::max(0, combo_.Width()), w->sizeHint().height());
    }

private:
    ComboBox& combo_;
};

class CheckPeer : public Peer {
public:
    CheckPeer(CheckBox& check, QWidget* parent)
        : Peer(check, new QCheckBox(parent)), check_(check) {
        auto* w = static_cast<QCheckBox*>(widget_.data());
        w->setTristate(false);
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
        const QSignalBlocker block(w);
        w->setCheckState(check_.Value() == kChecked  ? Qt::Checked
                         : check_.Value() == kGrayed ? Qt::PartiallyChecked
                                                     : Qt::Unchecked);
    }

private:
    CheckBox& check_;
};

class ProgressPeer : public Peer {
public:
    ProgressPeer(ProgressBar& bar, QWidget* parent)
        : Peer(bar, new QProgressBar(parent)), bar_(bar) {
        auto* w = static_cast<QProgressBar*>(widget_.data());
        w->setRange(0, kProgressSteps);
        w->setTextVisible(false);
    }

protected:
    void show(Property property) override {
        if (property != Property::Value && property != Property::Range)
            return;
        const float span = bar_.Max() - bar_.Min();
        const float share = span > 0 ? (bar_.Value() - bar_.Min()) / span : 0;
        static_cast<QProgressBar*>(widget_.data())
            ->setValue(static_cast<int>(share * kProgressSteps + 0.5f));
    }

private:
    ProgressBar& bar_;
};

template <class P, class... A> std::unique_ptr<ControlPeer> made(A&&... args) {
    auto peer = std::make_unique<P>(std::forward<A>(args)...);
    peer->showAll();
    return peer;
}

QAction* addItems(QMenu& menu, Menu& items, std::map<QAction*, Menu*>& chosen) {
    for (const auto& child : items.children()) {
        if (!child->Visible())
            continue;
        if (child->isSeparator()) {
            menu.addSeparator();
        } else if (!child->children().empty()) {
            QMenu* sub = menu.addMenu(text(child->Caption()));
            sub->setEnabled(child->Enabled());
            addItems(*sub, *child, chosen);
        } else {
            QAction* action = menu.addAction(text(child->Caption()));
            action->setEnabled(child->Enabled());
            action->setCheckable(child->Checked());
            action->setChecked(child->Checked());
            chosen[action] = child.get();
        }
    }
    return nullptr;
}

QString filterText(const FileFilter& filter) {
    QStringList patterns;
    for (const auto& p : filter.patterns)
        patterns << text(p);
    return text(filter.label) + " (" + (patterns.isEmpty() ? "*" : patterns.join(' ')) + ")";
}

} // namespace

QWidget* WidgetOf(const Control& control) {
    auto* peer = dynamic_cast<Peer*>(control.peer());
    return peer ? peer->widget() : nullptr;
}

std::unique_ptr<ControlPeer> QtToolkit::createPeer(Control& control) {
    if (control.kind() == ControlKind::Form)
        return made<FormPeer>(static_cast<Form&>(control));
    QWidget* parent = WidgetOf(control.container() ? *control.container()
                                                   : static_cast<Control&>(control.form()));
    switch (control.kind()) {
    case ControlKind::Label:
        return made<LabelPeer>(static_cast<Label&>(control), parent);
    case ControlKind::ListBox:
        return made<ListPeer>(static_cast<ListBox&>(control), parent);
    case ControlKind::ComboBox:
        return made<ComboPeer>(static_cast<ComboBox&>(control), parent);
    case ControlKind::CheckBox:
        return made<CheckPeer>(static_cast<CheckBox&>(control), parent);
    case ControlKind::PictureBox:
    case ControlKind::Image:
        return made<PicturePeer>(control, parent);
    case ControlKind::ProgressBar:
        return made<ProgressPeer>(static_cast<ProgressBar&>(control), parent);
    case ControlKind::Form:
        break;
    }
    return nullptr;
}

Menu* QtToolkit::popupMenu(Form& form, Menu& menu, int x, int y) {
    QWidget* window = WidgetOf(form);
    QMenu popup(window);
    std::map<QAction*, Menu*> chosen;
    addItems(popup, menu, chosen);
    QAction* action = popup.exec(window ? window->mapToGlobal(QPoint(x, y)) : QCursor::pos());
    auto found = chosen.find(action);
    return found == chosen.end() ? nullptr : found->second;
}

std::optional<std::filesystem::path> QtToolkit::chooseFile(const FileDialogRequest& request) {
    QFileDialog dialog(QApplication::activeWindow(), text(request.title));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A typed name need not exist: the program judges what it is given.
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const auto& filter : request.filters)
        filters << filterText(filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.value(request.filterIndex));
    }
    // Not the process's current folder: a program may have moved it for its own reasons.
    dialog.setDirectory(QDir::homePath());
    if (!request.initDir.empty()) {
        if (auto folder = HostPath(request.initDir))
            dialog.setDirectory(text(folder->string()));
    }
    if (!request.fileName.empty()) {
        if (auto host = HostPath(request.fileName))
            dialog.selectFile(text(host->string()));
    }
    dialog.setDefaultSuffix(text(request.defaultExt));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}

void QtToolkit::startSystemMove(Form& form) {
    if (auto* peer = dynamic_cast<FormPeer*>(form.peer()))
        peer->formWidget()->beginMove();
}

ScreenSize QtToolkit::screen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QRect area = screen->availableGeometry();
    return {area.width(), area.height()};
}

} // namespace win::ui
