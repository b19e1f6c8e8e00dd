#pragma once

// The controls of a form, with the generic properties every one of them has (visible,
// enabled, left, top, width, height, in pixels of its container) and the events a user
// raises. The control holds its properties; a backend's peer shows them and reports what the
// user does by calling the user-action members below, which tests on the headless backend
// call themselves.
//
//   Label title(form, "LblTitle");
//   title.setCaption("Lumatro");
//   title.onClick = [] { ... };
//   title.click();                      // what a user's click does (tests, backends)

#include "machine/WinTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace win::ui {

class Form;

// Mouse buttons and modifier keys as the events pass them.
inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;
inline constexpr int kMiddleButton = 4;
inline constexpr int kShiftMask = 1;
inline constexpr int kCtrlMask = 2;
inline constexpr int kAltMask = 4;

// Key codes of the key events.
inline constexpr int kKeyDelete = 46;

// Property errors of the toolkit, as a failed property write raises them.
inline constexpr HRESULT CTL_E_INVALIDPROPERTYVALUE = static_cast<HRESULT>(0x800A017Cu);     // 380
inline constexpr HRESULT CTL_E_SETNOTSUPPORTEDATRUNTIME = static_cast<HRESULT>(0x800A017Eu); // 382
inline constexpr HRESULT CTL_E_PROPERTYISREADONLY = static_cast<HRESULT>(0x800A017Fu);       // 383

enum class ControlKind { Form, Label, ListBox, ComboBox, CheckBox, PictureBox, Image, ProgressBar };

// What changed, for a peer to show it.
enum class Property {
    Visible,
    Enabled,
    Geometry,
    Caption,
    Picture,
    Items,
    ListIndex,
    Value,
    Range,
    Alignment,
    Icon,
    TaskbarIdentity,
};

class ControlPeer {
public:
    virtual ~ControlPeer() = default;
    virtual void changed(Property property) = 0;
};

class Control {
public:
    // A control of `form`, inside `container` (another control) or on the form itself.
    Control(Form& form, std::string name, Control* container = nullptr);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    virtual ControlKind kind() const = 0;
    const std::string& Name() const { return name_; }
    Form& form() const { return form_; }
    Control* container() const { return container_; }

    bool Visible() const { return visible_; }
    bool Enabled() const { return enabled_; }
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // A control may refuse a property: it throws ComError and keeps its value.
    virtual void setVisible(bool visible);
    virtual void setEnabled(bool enabled);
    virtual void setLeft(int left);
    virtual void setTop(int top);
    virtual void setWidth(int width);
    virtual void setHeight(int height);
    void move(int left, int top, int width, int height);

    // Shown on screen: visible, and so is everything it lies in.
    bool shown() const;
    // Takes mouse and key input: enabled, and so is everything it lies in.
    bool reachable() const;
    // The control's rectangle in form coordinates.
    int formLeft() const;
    int formTop() const;

    std::function<void()> onClick;
    std::function<void()> onDblClick;
    std::function<void(int button, int shift, int x, int y)> onMouseDown;
    std::function<void(int button, int shift, int x, int y)> onMouseMove;
    std::function<void(int keyCode, int shift)> onKeyUp;

    // What a user does; nothing happens on a control that is hidden or disabled. x and y are
    // in the control's own coordinates.
    void click();
    void doubleClick();
    void pressMouse(int button, int shift, int x, int y);
    void moveMouse(int buttons, int shift, int x, int y);
    void releaseKey(int keyCode, int shift);

    ControlPeer* peer() const { return peer_.get(); }
    void setPeer(std::unique_ptr<ControlPeer> peer);

protected:
    void notify(Property property);

private:
    Form& form_;
    std::string name_;
    Control* container_;
    bool visible_ = true;
    bool enabled_ = true;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<ControlPeer> peer_;
};

} // namespace win::ui
