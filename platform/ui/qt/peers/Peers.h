#pragma once

// The peer of each kind of control under the Qt backend, one file each; QtToolkit picks one.

#include <memory>

class QWidget;

namespace win::ui {
class CheckBox;
class ComboBox;
class Control;
class ControlPeer;
class Form;
class Label;
class ListBox;
class ProgressBar;
} // namespace win::ui

namespace win::ui::widgets {

// A frameless top-level window with its own taskbar entry.
std::unique_ptr<ControlPeer> MakeFormPeer(Form& form);
// The window system's move of the form's window (or, without one, a move that follows the
// mouse); nothing when the form has no peer of this backend.
void BeginSystemMove(Form& form);

// The controls, inside `parent` (the widget of their form or container).
std::unique_ptr<ControlPeer> MakeLabelPeer(Label& label, QWidget* parent);
// A picture box or an image.
std::unique_ptr<ControlPeer> MakePicturePeer(Control& control, QWidget* parent);
std::unique_ptr<ControlPeer> MakeListPeer(ListBox& list, QWidget* parent);
std::unique_ptr<ControlPeer> MakeComboPeer(ComboBox& combo, QWidget* parent);
std::unique_ptr<ControlPeer> MakeCheckPeer(CheckBox& check, QWidget* parent);
std::unique_ptr<ControlPeer> MakeProgressPeer(ProgressBar& bar, QWidget* parent);

} // namespace win::ui::widgets
