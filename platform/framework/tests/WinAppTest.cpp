#include "framework/WinApp.h"

#include "testsupport/TestMachine.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

namespace {

class Greeter : public win::CWinApp {
public:
    using CWinApp::CWinApp;
    win::BOOL InitInstance() override {
        seen = m_lpCmdLine;
        return win::FALSE;
    }
    int ExitInstance() override { return 7; }
    std::string seen = "<not run>";
};

TEST(ApplicationObject, IsNamedAfterTheExecutableAndCaptionsItsMessageBoxes) {
    zq::test::TestMachine machine;
    win::HeadlessMessageBoxes boxes;
    win::SetMessageBoxBackend(&boxes);
    {
        Greeter app;
        EXPECT_EQ(app.m_pszAppName, "framework_tests");
        EXPECT_EQ(win::AfxGetApp(), &app);
        win::AfxMessageBox("Hello");
        win::AfxMessageBox("Sure?", win::MB_YESNO);
        win::AfxMessageBox("Stop", win::MB_OK | win::MB_ICONERROR);
    }
    EXPECT_EQ(win::AfxGetApp(), nullptr);
    Greeter named("Other");
    win::AfxMessageBox("Bye");
    win::SetMessageBoxBackend(nullptr);

    ASSERT_EQ(boxes.shown().size(), 4u);
    EXPECT_EQ(boxes.shown()[0].title, "framework_tests");
    EXPECT_EQ(boxes.shown()[0].style, win::MB_OK | win::MB_ICONEXCLAMATION);
    EXPECT_EQ(boxes.shown()[1].style, win::MB_YESNO | win::MB_ICONQUESTION);
    EXPECT_EQ(boxes.shown()[2].style, win::MB_OK | win::MB_ICONERROR);
    EXPECT_EQ(boxes.shown()[3].title, "Other");
}

TEST(ApplicationObject, StartsWithTheArgumentTextAndEndsWithItsExitCode) {
    zq::test::TestMachine machine;
    Greeter app;
    EXPECT_EQ(win::AfxWinMain(), 7);
    // The test program's own name is not part of the argument text.
    EXPECT_EQ(app.seen.find("framework_tests"), std::string::npos) << app.seen;
}

} // namespace
