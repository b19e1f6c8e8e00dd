/*
 * Tests the Qt message-box backend under an offscreen Qt application. One test shows a real modal
 * QMessageBox, answers it with a timer-driven clicker and checks that the log stays empty. The
 * other sets ZQ_UI to headless after Qt has started and expects the box to be recorded in the log
 * and answered without a window.
 */
#include "QtTestApplication.h"
#include "testsupport/TestMachine.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace win;

namespace {

// Clicks the default button of the first message box that shows, and keeps what it saw;
// after a bound it closes whatever modal window is open, so that a failing test cannot hang.
class DefaultButtonClicker {
public:
    // Polling starts every 10 ms before MessageBox is called; the modal box's event loop keeps the
    // timer firing while it waits.
    DefaultButtonClicker() {
        clock_.start();
        QObject::connect(&poll_, &QTimer::timeout, [this] { look(); });
        poll_.start(10);
    }

    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    qsizetype buttons = 0;

private:
    void look() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            // Only a visible box with a default button is taken; Yes/No boxes must make Yes the
            // default for the test's IDYES to hold.
            if (box && box->isVisible() && box->defaultButton()) {
                title = box->windowTitle();
                text = box->text();
                icon = box->icon();
                buttons = box->buttons().size();
                // Polling stops before the click, so only one box is answered.
                poll_.stop();
                box->defaultButton()->click();
                return;
            }
        }
        // After five seconds, closing the active modal window ends its event loop, so the test
        // fails instead of hanging.
        if (clock_.elapsed() > 5000) {
            poll_.stop();
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        }
    }

    QTimer poll_;
    QElapsedTimer clock_;
};

TEST(QtMessageBoxes, ShowAModalBoxAnsweredByItsDefaultButton) {
    zq::test::StartQtOffscreen();
    zq::test::TestMachine machine;
    // ZQ_UI is cleared so that this call goes to Qt and not to the log.
    unsetenv("ZQ_UI");
    DefaultButtonClicker clicker;
    int answer = MessageBox("Overwrite the file?", "Lumatro", MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(answer, IDYES);
    EXPECT_EQ(clicker.title, "Lumatro");
    EXPECT_EQ(clicker.text, "Overwrite the file?");
    EXPECT_EQ(clicker.icon, QMessageBox::Question);
    EXPECT_EQ(clicker.buttons, 2);
    // An empty log shows the box went through Qt and not through the headless path.
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

TEST(QtMessageBoxes, GiveWayToTheLogWhenTheEnvironmentAsksForHeadless) {
    zq::test::StartQtOffscreen();
    zq::test::TestMachine machine;
    // No clicker is running: if a window opened, nothing would answer it until that window closed.
    setenv("ZQ_UI", "headless", 1);
    EXPECT_EQ(MessageBox("Can't found the zqIniFile component", "Error", MB_OK | MB_ICONERROR),
              IDOK);
    // ZQ_UI is cleared before the assertions, so a failing ASSERT does not leave it set for later
    // tests.
    unsetenv("ZQ_UI");
    auto boxes = RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Error");
}

} // namespace
