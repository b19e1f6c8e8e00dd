#include "ui/qt/QtToolkit.h"

#include "files/Files.h"
#include "ui/Controls.h"
#include "ui/Form.h"
#include "ui/Menu.h"
#include "ui/qt/peers/Peer.h"
#include "ui/qt/peers/Peers.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QScreen>
#include <map>

namespace win::ui {

namespace {

using widgets::text;

void addItems(QMenu& menu, Menu& items, std::map<QAction*, Menu*>& chosen) {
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
}

QString filterText(const FileFilter& filter) {
    QStringList patterns;
    for (const auto& p : filter.patterns)
        patterns << text(p);
    return text(filter.label) + " (" + (patterns.isEmpty() ? "*" : patterns.join(' ')) + ")";
}

} // namespace

QWidget* WidgetOf(const Control& control) {
    auto* peer = dynamic_cast<widgets::Peer*>(control.peer());
    return peer ? peer->widget() : nullptr;
}

std::unique_ptr<ControlPeer> QtToolkit::createPeer(Control& control) {
    if (control.kind() == ControlKind::Form)
        return widgets::MakeFormPeer(static_cast<Form&>(control));
    QWidget* parent = WidgetOf(control.container() ? *control.container()
                                                   : static_cast<Control&>(control.form()));
    switch (control.kind()) {
    case ControlKind::Label:
        return widgets::MakeLabelPeer(static_cast<Label&>(control), parent);
    case ControlKind::ListBox:
        return widgets::MakeListPeer(static_cast<ListBox&>(control), parent);
    case ControlKind::ComboBox:
        return widgets::MakeComboPeer(static_cast<ComboBox&>(control), parent);
    case ControlKind::CheckBox:
        return widgets::MakeCheckPeer(static_cast<CheckBox&>(control), parent);
    case ControlKind::PictureBox:
    case ControlKind::Image:
        return widgets::MakePicturePeer(control, parent);
    case ControlKind::ProgressBar:
        return widgets::MakeProgressPeer(static_cast<ProgressBar&>(control), parent);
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
    widgets::BeginSystemMove(form);
}

ScreenSize QtToolkit::screen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QRect area = screen->availableGeometry();
    return {area.width(), area.height()};
}

} // namespace win::ui
