#pragma once

// The Qt Widgets backend for the tests of this executable, on the offscreen platform; started
// once, by the first test that asks.

#include "ui/qt/StartToolkit.h"

#include <QByteArray>
#include <QtGlobal>
#include <gtest/gtest.h>

namespace zq::test {

inline void StartQtOffscreen() {
    static int argc = 1;
    static char name[] = "ui_qt_tests";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("ZQ_UI", "qt");
    static const bool started = win::ui::StartToolkit(argc, argv, win::ui::ToolkitUse::Windows);
    ASSERT_TRUE(started);
}

} // namespace zq::test
