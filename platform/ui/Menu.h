#pragma once

// Menus of a form, shown as popup menus: a tree of items with a caption (a caption of "-" is
// a separator), visible, enabled and checked states, and a click handler. Items of one name
// form an array that grows at run time: LoadArrayItem adds a member after the last one, and
// every member shares the handler, which gets the member's index.
//
//   Menu app("menu_app");
//   Menu& skins = app.add("ss_app_skin", "Skin ...");
//   Menu& first = skins.add("ss_app_skin_item", "Vide", 0);
//   first.onClick = [](int index) { ... };
//   skins.LoadArrayItem("ss_app_skin_item", 1).setCaption("Blue");

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace win::ui {

class Menu {
public:
    explicit Menu(std::string name, std::string caption = "", int index = -1);
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    const std::string& Name() const { return name_; }
    // The index in the item's array; -1 for an item of no array.
    int Index() const { return index_; }
    const std::string& Caption() const { return caption_; }
    void setCaption(std::string caption) { caption_ = std::move(caption); }
    bool Visible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    bool Enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool Checked() const { return checked_; }
    void setChecked(bool checked) { checked_ = checked; }
    bool isSeparator() const { return caption_ == "-"; }

    Menu* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Menu>>& children() const { return children_; }
    Menu& add(std::string name, std::string caption = "", int index = -1);
    // The child of that name and index; null when there is none.
    Menu* child(const std::string& name, int index = -1) const;

    // A new member of the child array `name`, placed after its last member, with the caption,
    // states and handler of its lowest member. Throws std::logic_error when the array has no
    // member or already has one with that index.
    Menu& LoadArrayItem(const std::string& name, int index);
    // The members of the child array `name`, in their order.
    std::vector<Menu*> arrayItems(const std::string& name) const;

    std::function<void(int index)> onClick;
    // What a user's choice does: the handler runs when the item is enabled.
    void click();

private:
    std::string name_;
    std::string caption_;
    int index_;
    bool visible_ = true;
    bool enabled_ = true;
    bool checked_ = false;
    Menu* parent_ = nullptr;
    std::vector<std::unique_ptr<Menu>> children_;
};

} // namespace win::ui
