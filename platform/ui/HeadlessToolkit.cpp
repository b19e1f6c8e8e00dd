/*
 * Records each popup menu and file dialog a program opens and answers them from first-in,
 * first-out queues of scripted answers; with a queue empty, a popup chooses nothing and a dialog
 * is cancelled. Its peers are null, so controls keep only their properties.
 */
#include "ui/HeadlessToolkit.h"

#include "ui/Form.h"
#include "ui/Menu.h"

namespace win::ui {

std::vector<ShownMenuItem> VisibleItems(const Menu& menu) {
    std::vector<ShownMenuItem> items;
    for (const auto& child : menu.children()) {
        // A hidden item is left out together with its whole submenu.
        if (!child->Visible())
            continue;
        ShownMenuItem item{child->Name(),    child->Index(),       child->Caption(),
                           child->Enabled(), child->isSeparator(), {}};
        if (!child->children().empty())
            item.items = VisibleItems(*child);
        items.push_back(std::move(item));
    }
    return items;
}

std::unique_ptr<ControlPeer> HeadlessToolkit::createPeer(Control&) {
    return nullptr;
}

Menu* HeadlessToolkit::popupMenu(Form&, Menu& menu, int x, int y) {
    // Recorded before any answer, so a test sees even popups nobody answered.
    popups_.push_back({menu.Name(), x, y, VisibleItems(menu)});
    if (popupAnswers_.empty())
        return nullptr;
    auto answer = std::move(popupAnswers_.front());
    popupAnswers_.pop_front();
    // An answer given as an empty function also chooses nothing.
    return answer ? answer(menu) : nullptr;
}

std::optional<std::filesystem::path> HeadlessToolkit::chooseFile(const FileDialogRequest& request) {
    dialogs_.push_back(request);
    if (dialogAnswers_.empty())
        return std::nullopt;
    auto answer = std::move(dialogAnswers_.front());
    dialogAnswers_.pop_front();
    return answer(request);
}

void HeadlessToolkit::startSystemMove(Form&) {
    ++systemMoves_;
}

void HeadlessToolkit::answerPopup(std::function<Menu*(Menu& menu)> answer) {
    popupAnswers_.push_back(std::move(answer));
}

void HeadlessToolkit::answerFileDialog(std::optional<std::filesystem::path> hostFile) {
    // Wraps the fixed path in a function, so both overloads share one queue and are consumed in
    // call order.
    answerFileDialog(
        [hostFile = std::move(hostFile)](const FileDialogRequest&) { return hostFile; });
}

void HeadlessToolkit::answerFileDialog(FileDialogAnswer answer) {
    dialogAnswers_.push_back(std::move(answer));
}

} // namespace win::ui
