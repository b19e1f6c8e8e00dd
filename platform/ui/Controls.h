#pragma once

// The kinds of control a form holds: labels, list boxes, drop-down list combos, check boxes,
// picture boxes (which contain other controls), images and progress bars.

#include "ui/Control.h"
#include "ui/Picture.h"

#include <string>
#include <vector>

namespace win::ui {

enum class Alignment { Left = 0, Right = 1, Center = 2 };

// A caption; transparent unless made opaque.
class Label : public Control {
public:
    using Control::Control;
    ControlKind kind() const override { return ControlKind::Label; }

    const std::string& Caption() const { return caption_; }
    void setCaption(std::string caption);
    Alignment alignment() const { return alignment_; }
    void setAlignment(Alignment alignment);

private:
    std::string caption_;
    Alignment alignment_ = Alignment::Left;
};

// Entries with at most one selected; indexes from 0, -1 for none. The selection stays on
// its entry when entries are inserted or removed before it; removing the selected entry or
// clearing the list leaves none selected.
class ListBox : public Control {
public:
    using Control::Control;
    ControlKind kind() const override { return ControlKind::ListBox; }

    int ListCount() const { return static_cast<int>(items_.size()); }
    // The entry at index; throws ComError(CTL_E_INVALIDPROPERTYVALUE) outside the list.
    const std::string& List(int index) const;
    const std::vector<std::string>& items() const { return items_; }
    int ListIndex() const { return listIndex_; }
    int SelCount() const { return listIndex_ >= 0 ? 1 : 0; }
    // index -1 appends; otherwise 0..ListCount().
    void AddItem(std::string text, int index = -1);
    void RemoveItem(int index);
    void Clear();
    void setListIndex(int index);

    // Files dropped onto the list reach onFileDrop only when it accepts them.
    bool acceptsFileDrops() const { return acceptsDrops_; }
    void setAcceptsFileDrops(bool accepts) { acceptsDrops_ = accepts; }
    // The dropped files as absolute Windows paths of the machine, in the drop's order.
    std::function<void(const std::vector<std::string>& files)> onFileDrop;

    // What a user does: picks an entry (raises onClick), drops host files.
    void selectEntry(int index);
    void dropFiles(const std::vector<std::string>& hostPaths);

private:
    void checkIndex(int index, int limit) const;

    std::vector<std::string> items_;
    int listIndex_ = -1;
    bool acceptsDrops_ = false;
};

// A drop-down list: the user can only pick an entry. Its height follows its font and is
// read-only.
class ComboBox : public Control {
public:
    using Control::Control;
    ControlKind kind() const override { return ControlKind::ComboBox; }
    void setHeight(int height) override;

    int ListCount() const { return static_cast<int>(items_.size()); }
    const std::string& List(int index) const;
    const std::vector<std::string>& items() const { return items_; }
    int ListIndex() const { return listIndex_; }
    void AddItem(std::string text);
    void Clear();
    // -1 selects nothing; otherwise an index of the list (CTL_E_INVALIDPROPERTYVALUE).
    void setListIndex(int index);

    // What a user does: picks an entry (raises onClick).
    void choose(int index);

private:
    std::vector<std::string> items_;
    int listIndex_ = -1;
};

inline constexpr int kUnchecked = 0;
inline constexpr int kChecked = 1;
inline constexpr int kGrayed = 2;

// A box without a caption of its own; Value 0, 1 or 2.
class CheckBox : public Control {
public:
    using Control::Control;
    ControlKind kind() const override { return ControlKind::CheckBox; }

    int Value() const { return value_; }
    void setValue(int value);
    // What a user's click does: checked becomes unchecked, anything else checked; onClick.
    void toggle();

private:
    int value_ = kUnchecked;
};

// A picture at its top-left corner, without border; other controls may lie in it.
class PictureBox : public Control {
public:
    using Control::Control;
    ControlKind kind() const override { return ControlKind::PictureBox; }

    const ui::Picture& Picture() const { return picture_; }
    void setPicture(ui::Picture picture);

private:
    ui::Picture picture_;
};

// A picture shown at its own size: setting the picture sets the width and height.
class Image : public Control {
public:
    using Control::Control;
    ControlKind kind() const override { return ControlKind::Image; }

    const ui::Picture& Picture() const { return picture_; }
    void setPicture(ui::Picture picture);

private:
    ui::Picture picture_;
};

// A value between Min and Max; a value outside them is refused.
class ProgressBar : public Control {
public:
    using Control::Control;
    ControlKind kind() const override { return ControlKind::ProgressBar; }

    float Min() const { return min_; }
    float Max() const { return max_; }
    float Value() const { return value_; }
    void setMin(float min);
    void setMax(float max);
    // Throws ComError(CTL_E_INVALIDPROPERTYVALUE) outside Min..Max.
    void setValue(float value);

private:
    float min_ = 0;
    float max_ = 100;
    float value_ = 0;
};

} // namespace win::ui
