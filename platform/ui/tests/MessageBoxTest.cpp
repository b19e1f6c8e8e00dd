#include "ui/MessageBox.h"

#include "testsupport/TestMachine.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace win;

namespace {

TEST(HeadlessMessageBoxes, AnswerAsScriptedThenWithTheFirstButton) {
    HeadlessMessageBoxes boxes;
    SetMessageBoxBackend(&boxes);
    boxes.scriptAnswer(IDNO);
    EXPECT_EQ(MessageBox("Replace?", "setup", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageBox("Again?", "setup", MB_YESNOCANCEL), IDYES);
    EXPECT_EQ(MessageBox("Done", "setup", MB_OKCANCEL), IDOK);
    SetMessageBoxBackend(nullptr);

    ASSERT_EQ(boxes.shown().size(), 3u);
    EXPECT_EQ(boxes.shown()[0].text, "Replace?");
    EXPECT_EQ(boxes.shown()[0].title, "setup");
    EXPECT_EQ(boxes.shown()[0].style, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(boxes.shown()[0].answer, IDNO);
    EXPECT_EQ(boxes.shown()[1].answer, IDYES);
}

TEST(AMessageBoxWithoutAWindow, IsLoggedForTheMachineAndAnsweredWithItsFirstButton) {
    zq::test::TestMachine machine;
    ASSERT_EQ(CurrentMessageBoxBackend()->show("first", "t", MB_OK), IDOK);
    pid_t child = fork();
    if (child == 0)
        _exit(MessageBox("Line one\r\nTab\there \\ back", "Error", MB_YESNO | MB_ICONERROR) == IDYES
                  ? 0
                  : 1);
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_EQ(status, 0);

    auto boxes = RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "first");
    EXPECT_EQ(boxes[1].text, "Line one\r\nTab\there \\ back");
    EXPECT_EQ(boxes[1].title, "Error");
    EXPECT_EQ(boxes[1].style, MB_YESNO | MB_ICONERROR);
    EXPECT_EQ(boxes[1].answer, IDYES);
}

TEST(AMachine, WithoutMessageBoxesRecordsNone) {
    zq::test::TestMachine machine;
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

} // namespace
