/*
 * Builds menu trees in which each parent owns its children; LoadArrayItem grows a run-time array
 * of same-named items by copying its lowest-indexed member, and click passes the item's index to
 * its handler.
 */
#include "ui/Menu.h"

#include <stdexcept>

namespace win::ui {

Menu::Menu(std::string name, std::string caption, int index)
    : name_(std::move(name)), caption_(std::move(caption)), index_(index) {}

Menu& Menu::add(std::string name, std::string caption, int index) {
    children_.push_back(std::make_unique<Menu>(std::move(name), std::move(caption), index));
    children_.back()->parent_ = this;
    return *children_.back();
}

Menu* Menu::child(const std::string& name, int index) const {
    for (const auto& item : children_)
        if (item->name_ == name && item->index_ == index)
            return item.get();
    return nullptr;
}

std::vector<Menu*> Menu::arrayItems(const std::string& name) const {
    std::vector<Menu*> items;
    for (const auto& item : children_)
        if (item->name_ == name && item->index_ >= 0)
            items.push_back(item.get());
    return items;
}

Menu& Menu::LoadArrayItem(const std::string& name, int index) {
    const auto members = arrayItems(name);
    if (members.empty())
        throw std::logic_error("no menu array " + name);
    const Menu* lowest = members.front();
    for (const Menu* member : members) {
        if (member->index_ == index)
            throw std::logic_error("menu item " + name + " already has index " +
                                   std::to_string(index));
        if (member->index_ < lowest->index_)
            lowest = member;
    }
    // Copies from the lowest index: with members 0 and 2, loading 1 copies member 0 and puts the
    // new item after member 2, giving the order 0, 2, 1.
    auto item = std::make_unique<Menu>(name, lowest->caption_, index);
    item->visible_ = lowest->visible_;
    item->enabled_ = lowest->enabled_;
    item->checked_ = lowest->checked_;
    item->onClick = lowest->onClick;
    item->parent_ = this;
    auto last = children_.begin();
    for (auto it = children_.begin(); it != children_.end(); ++it)
        if ((*it)->name_ == name && (*it)->index_ >= 0)
            last = it;
    // last points at the array's final member, since the array is known to have one.
    return **children_.insert(last + 1, std::move(item));
}

void Menu::click() {
    // A disabled item, or one without a handler, ignores the click.
    if (enabled_ && onClick)
        onClick(index_);
}

} // namespace win::ui
