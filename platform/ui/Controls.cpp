/*
 * Carries each kind of control's own properties. Each checked setter throws
 * CTL_E_INVALIDPROPERTYVALUE on a bad value and keeps the old one, then notifies the peer.
 * selectEntry, choose and toggle set a value as a user would and then raise the click; they do
 * nothing on an unreachable control.
 */
#include "ui/Controls.h"

#include "files/Files.h"
#include "machine/ComError.h"

#include <filesystem>

namespace win::ui {

namespace {

[[noreturn]] void invalidValue(const std::string& control, const char* property) {
    throw ComError(CTL_E_INVALIDPROPERTYVALUE,
                   "Invalid property value: " + control + "." + property);
}

} // namespace

void Label::setCaption(std::string caption) {
    caption_ = std::move(caption);
    notify(Property::Caption);
}

void Label::setAlignment(Alignment alignment) {
    alignment_ = alignment;
    notify(Property::Alignment);
}

// `limit` is exclusive, so AddItem passes one past the count to allow appending.
void ListBox::checkIndex(int index, int limit) const {
    if (index < 0 || index >= limit)
        invalidValue(Name(), "ListIndex");
}

const std::string& ListBox::List(int index) const {
    checkIndex(index, ListCount());
    return items_[static_cast<std::size_t>(index)];
}

void ListBox::AddItem(std::string text, int index) {
    if (index == -1)
        index = ListCount();
    checkIndex(index, ListCount() + 1);
    items_.insert(items_.begin() + index, std::move(text));
    // This keeps the same item selected: with item 2 selected, inserting at 1 moves the selection
    // to 3. A selection of -1 stays -1.
    if (listIndex_ >= index)
        ++listIndex_;
    notify(Property::Items);
}

void ListBox::RemoveItem(int index) {
    checkIndex(index, ListCount());
    items_.erase(items_.begin() + index);
    // Removing the selected item clears the selection; removing an item before it shifts the
    // selection down by one.
    if (listIndex_ == index)
        listIndex_ = -1;
    else if (listIndex_ > index)
        --listIndex_;
    notify(Property::Items);
}

void ListBox::Clear() {
    items_.clear();
    listIndex_ = -1;
    notify(Property::Items);
}

void ListBox::setListIndex(int index) {
    if (index != -1)
        checkIndex(index, ListCount());
    listIndex_ = index;
    notify(Property::ListIndex);
}

void ListBox::selectEntry(int index) {
    // -1 is accepted and clears the selection before the click; out-of-range choices are ignored
    // rather than raised.
    if (!reachable() || index < -1 || index >= ListCount())
        return;
    setListIndex(index);
    click();
}

void ListBox::dropFiles(const std::vector<std::string>& hostPaths) {
    if (!reachable() || !acceptsDrops_ || !onFileDrop)
        return;
    std::vector<std::string> files;
    for (const auto& path : hostPaths) {
        std::error_code error;
        // Each host path becomes an absolute, normalized Windows path; if that fails, the path as
        // given is used.
        auto absolute = std::filesystem::absolute(path, error);
        files.push_back(
            WindowsPath((error ? std::filesystem::path(path) : absolute).lexically_normal()));
    }
    onFileDrop(files);
}

void ComboBox::setHeight(int) {
    throw ComError(CTL_E_PROPERTYISREADONLY, "'Height' property is read-only: " + Name());
}

const std::string& ComboBox::List(int index) const {
    // Unlike ListBox, a bad index here names the List property.
    if (index < 0 || index >= ListCount())
        invalidValue(Name(), "List");
    return items_[static_cast<std::size_t>(index)];
}

void ComboBox::AddItem(std::string text) {
    items_.push_back(std::move(text));
    notify(Property::Items);
}

void ComboBox::Clear() {
    items_.clear();
    listIndex_ = -1;
    notify(Property::Items);
}

void ComboBox::setListIndex(int index) {
    if (index < -1 || index >= ListCount())
        invalidValue(Name(), "ListIndex");
    listIndex_ = index;
    notify(Property::ListIndex);
}

void ComboBox::choose(int index) {
    // Unlike selectEntry, -1 is ignored here: a user can only pick an entry.
    if (!reachable() || index < 0 || index >= ListCount())
        return;
    setListIndex(index);
    click();
}

void CheckBox::setValue(int value) {
    if (value < kUnchecked || value > kGrayed)
        invalidValue(Name(), "Value");
    value_ = value;
    notify(Property::Value);
}

void CheckBox::toggle() {
    if (!reachable())
        return;
    // Checked becomes unchecked; unchecked and grayed both become checked.
    setValue(value_ == kChecked ? kUnchecked : kChecked);
    click();
}

void PictureBox::setPicture(ui::Picture picture) {
    picture_ = std::move(picture);
    notify(Property::Picture);
}

void Image::setPicture(ui::Picture picture) {
    picture_ = std::move(picture);
    if (picture_) {
        // The qualified calls skip any override. They resize the control to the picture and notify
        // Geometry twice before Picture; an empty picture leaves the size as it was.
        Control::setWidth(picture_.width());
        Control::setHeight(picture_.height());
    }
    notify(Property::Picture);
}

void ProgressBar::setMin(float min) {
    // The range must stay non-empty, so widening it needs the right order: to go from 0 to 100
    // over to 200 to 300, set Max before Min.
    if (min >= max_)
        invalidValue(Name(), "Min");
    min_ = min;
    // The value is clamped into the new range without a Value notification.
    if (value_ < min_)
        value_ = min_;
    notify(Property::Range);
}

void ProgressBar::setMax(float max) {
    if (max <= min_)
        invalidValue(Name(), "Max");
    max_ = max;
    if (value_ > max_)
        value_ = max_;
    notify(Property::Range);
}

void ProgressBar::setValue(float value) {
    // The test is written negated so that NaN, which fails every comparison, is refused too.
    if (!(value >= min_ && value <= max_))
        invalidValue(Name(), "Value");
    value_ = value;
    notify(Property::Value);
}

} // namespace win::ui
