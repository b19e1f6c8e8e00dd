#pragma once

// Choosing the toolkit when a program starts, first thing in main():
//
//   int main(int argc, char** argv) {
//       win::ui::StartToolkit(argc, argv, win::ui::ToolkitUse::MessageBoxes);
//       ...
//
// ZQ_UI "headless" keeps the headless backend and the message-box log; ZQ_UI "qt" starts Qt
// Widgets on whatever platform Qt is given (QT_QPA_PLATFORM=offscreen for tests); otherwise
// Qt Widgets start when a display is there (DISPLAY or WAYLAND_DISPLAY). A program that only
// shows message boxes (a server, the setup program) keeps the log when that display cannot
// be reached, rather than ending as Qt would.

namespace win::ui {

enum class ToolkitUse { Windows, MessageBoxes };

// True when Qt Widgets are in force.
bool StartToolkit(int& argc, char** argv, ToolkitUse use);

} // namespace win::ui
