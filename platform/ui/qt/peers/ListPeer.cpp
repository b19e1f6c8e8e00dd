// A list box: single selection, files dropped on it handed to the list when it takes them.

#include "ui/Controls.h"
#include "ui/qt/peers/Peer.h"
#include "ui/qt/peers/Peers.h"

#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QUrl>

namespace win::ui::widgets {

namespace {

class ListWidget : public QListWidget {
public:
    // A pointer rather than a reference, so detach() can cut the list off while the widget waits
    // for deleteLater.
    ListWidget(ListBox& list, QWidget* parent) : QListWidget(parent), list_(&list) {
        setSelectionMode(QAbstractItemView::SingleSelection);
        setAcceptDrops(true);
        // Drag events reach an item view through its viewport, so drops are accepted there as well
        // as on the view.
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
    // Remote URLs are skipped, so dropFiles may receive an empty list; the drop is accepted even
    // when the list is gone.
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
    // Ignoring the enter event refuses the drag; checking again on each move means a list that
    // stops taking files partway through refuses.
    template <class E> void acceptFiles(E* e) {
        if (list_ && list_->acceptsFileDrops() && e->mimeData()->hasUrls())
            e->acceptProposedAction();
        else
            e->ignore();
    }
    ListBox* list_;
};

class ListPeer : public Peer {
public:
    ListPeer(ListBox& list, QWidget* parent)
        : Peer(list, new ListWidget(list, parent)), list_(list) {
        auto* w = static_cast<ListWidget*>(widget_.data());
        // Mouse input comes in through the viewport and key input through the list itself, so both
        // get a forwarder.
        forward(w->viewport());
        forward(w);
        // The selection, not the current row: a list that takes the focus makes its first
        // entry current without selecting it.
        QObject::connect(w, &QListWidget::itemSelectionChanged, w, [this, w] {
            const QList<QListWidgetItem*> selected = w->selectedItems();
            // No selection gives row -1.
            const int row = selected.isEmpty() ? -1 : w->row(selected.front());
            // syncing_ holds back the selection changes show() causes, so the program's own change
            // is not handed back as the user's; a row equal to ListIndex is not sent again.
            if (!syncing_ && row != list_.ListIndex())
                list_.selectEntry(row);
        });
    }
    // Drops and drags that arrive after the peer is gone no longer reach the list.
    ~ListPeer() override {
        if (widget_)
            static_cast<ListWidget*>(widget_.data())->detach();
    }

protected:
    void show(Property property) override {
        auto* w = static_cast<ListWidget*>(widget_.data());
        // syncing_ stays set through the whole update, clear() included, because clearing also
        // changes the selection.
        syncing_ = true;
        if (property == Property::Items) {
            w->clear();
            for (const auto& item : list_.items())
                w->addItem(text(item));
        }
        if (property == Property::Items || property == Property::ListIndex) {
            // With single selection, setting the current row selects it; for ListIndex -1 no row
            // is current, and clearSelection makes sure nothing stays selected.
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

} // namespace

std::unique_ptr<ControlPeer> MakeListPeer(ListBox& list, QWidget* parent) {
    return made<ListPeer>(list, parent);
}

} // namespace win::ui::widgets
