#include "ui/qt/StartToolkit.h"

#include "ui/MessageBox.h"
#include "ui/Toolkit.h"
#include "ui/qt/QtMessageBoxes.h"
#include "ui/qt/QtToolkit.h"

#include <QApplication>
#include <cstdlib>
#include <string>

namespace win::ui {

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool displayThere() {
    return !environment("DISPLAY").empty() || !environment("WAYLAND_DISPLAY").empty();
}

} // namespace

bool StartToolkit(int& argc, char** argv, ToolkitUse use) {
    const std::string asked = environment("ZQ_UI");
    if (asked == "headless")
        return false;
    if (asked != "qt" && !displayThere())
        return false;
    if (QCoreApplication::instance())
        return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;

    // A program of message boxes only falls back to no platform rather than end when the
    // display is gone; the fallback is its own, not its children's.
    const std::string platform = environment("QT_QPA_PLATFORM");
    const bool fallback = use == ToolkitUse::MessageBoxes && platform.empty();
    if (fallback)
        qputenv("QT_QPA_PLATFORM",
                QByteArray(environment("WAYLAND_DISPLAY").empty() ? "xcb;offscreen"
                                                                  : "wayland;xcb;offscreen"));
    // Kept to the end of the process: destroyed among the other statics at exit, it would
    // outlive the objects its windows and timers refer to.
    new QApplication(argc, argv);
    if (fallback)
        qunsetenv("QT_QPA_PLATFORM");
    if (fallback && QGuiApplication::platformName() == "offscreen")
        return false;

    static QtToolkit toolkit;
    static QtMessageBoxes boxes;
    SetToolkit(&toolkit);
    SetToolkitMessageBoxBackend(&boxes);
    return true;
}

} // namespace win::ui
