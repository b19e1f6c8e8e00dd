// The start procedure and the hand-over between instances, in one process: each start is a
// program object of its own, with its own registry object and locks, as a process would be.

#include "HandOver.h"

#include "DesktopFixture.h"
#include "QLTaskbar.h"
#include "files/Files.h"
#include "system/Mutex.h"

using namespace lumatro;
using namespace lumatro::test;

namespace {

// startAnother builds a second StartUp on the same program folder and start folder, as a second
// launch would, and expects it to hand over its document instead of showing a window.
struct AHandOver : DesktopFixture {
    // Another start of the program with a document, as a second process would make it.
    bool startAnother(const std::string& argument) {
        StartUp other(programFolder(), win::WindowsPath(started));
        const bool windowShown = other.Main(argument);
        EXPECT_FALSE(windowShown) << "a handing instance shows no window";
        return windowShown;
    }
    std::string home(const std::string& name) const { return win::WindowsPath(started / name); }
    const std::vector<std::string>& entries() { return window().LstFile.items(); }
};

// A first start with a document becomes the receiver: Run goes to "1", the list holds the document
// made absolute against the start folder, and the timer ticks every 100 ms. Closing puts Run back
// to "0".
TEST_F(AHandOver, MakesTheFirstStartWithADocumentTheReceiver) {
    ASSERT_TRUE(start(home("a.doc")));
    EXPECT_EQ(value("Run"), "1");
    EXPECT_EQ(window().CallMode, 1);
    EXPECT_EQ(entries(), (std::vector<std::string>{home("a.doc")}));
    EXPECT_FALSE(window().Converted);
    EXPECT_EQ(window().Timer1.Interval(), 100u);
    close();
    EXPECT_EQ(value("Run"), "0");
}

TEST_F(AHandOver, BringsThreeStartsBetweenTwoTicksInTheirOrder) {
    ASSERT_TRUE(start(home("first.doc")));
    // One tick before the others start, so the three documents wait together in File until the
    // next tick.
    window().Timer1.fire();
    startAnother("b.doc");
    startAnother("c, with a comma.doc");
    startAnother(home("d.doc"));
    // File keeps them in arrival order, relative names already made absolute, and the comma inside
    // the second name does not split it.
    EXPECT_EQ(
        SplitHandOver(value("File")),
        (std::vector<std::string>{home("b.doc"), home("c, with a comma.doc"), home("d.doc")}));
    // Converted and the busy picture are set to show that the tick still takes the documents,
    // clears Converted and, with four entries, disables mail.
    window().Converted = true;
    window().PctInfo.setVisible(true); // also while busy
    window().Timer1.fire();
    EXPECT_EQ(entries(), (std::vector<std::string>{home("first.doc"), home("b.doc"),
                                                   home("c, with a comma.doc"), home("d.doc")}));
    EXPECT_FALSE(window().Converted);
    EXPECT_FALSE(window().OptMail.Enabled()) << "mail only for one document";
    EXPECT_FALSE(window().LblMail.Enabled());
    EXPECT_EQ(value("File"), "");
    window().PctInfo.setVisible(false);
    close();
}

TEST_F(AHandOver, TakesTheArgumentWholeAndMakesItAbsoluteBeforeTheSkinMovesTheFolder) {
    writeSkin("Test");
    setValue("Skin", "Test");
    ASSERT_TRUE(start("sub\\x, y.doc"));
    // The skin changed the current directory, yet every relative name below still resolves against
    // the start folder.
    EXPECT_NE(win::GetCurrentDirectory(), win::WindowsPath(started)) << "the skin's folder";
    startAnother("relative.doc");
    // The shell took the quoting away: a quote is part of the name.
    startAnother("\"a.doc\" \"b.doc\"");
    startAnother("my \"best\" report.doc");
    window().Timer1.fire();
    EXPECT_EQ(entries(), (std::vector<std::string>{home("sub\\x, y.doc"), home("relative.doc"),
                                                   home("\"a.doc\" \"b.doc\""),
                                                   home("my \"best\" report.doc")}));
    close();
}

// A document handed over during the receiver's close stays in File, and the next receiver's tick
// lists it after that start's own document.
TEST_F(AHandOver, LeavesWhatArrivesDuringTheCloseToTheNextReceiver) {
    ASSERT_TRUE(start(home("a.doc")));
    startAnother("late.doc");
    close();
    EXPECT_EQ(value("Run"), "0");
    EXPECT_EQ(value("File"), home("late.doc"));
    ASSERT_TRUE(start(home("next.doc")));
    window().Timer1.fire();
    EXPECT_EQ(entries(), (std::vector<std::string>{home("next.doc"), home("late.doc")}));
    close();
}

TEST_F(AHandOver, TakesOverFromAReceiverThatIsGone) {
    ASSERT_TRUE(start(home("a.doc")));
    startAnother("handed.doc");
    program.reset(); // ends without its close steps, as a killed process does
    // With no close steps Run stays "1", yet the next start must still become the receiver.
    EXPECT_EQ(value("Run"), "1");
    win::ui::Form gone("frmMain"); // the killed process's proxy went with it
    QLTaskbar::RemoveTaskbarProxy(gone);
    ASSERT_TRUE(start(home("b.doc")));
    EXPECT_EQ(window().CallMode, 1);
    window().Timer1.fire();
    EXPECT_EQ(entries(), (std::vector<std::string>{home("b.doc"), home("handed.doc")}));
    close();
}

TEST_F(AHandOver, ResetsRunWhenTheReceiverCannotStart) {
    // A server without the full install makes the start fail and puts Run back to "0", so a later
    // start is the receiver again.
    server->fullInstalled = false;
    EXPECT_FALSE(start(home("a.doc")));
    EXPECT_EQ(value("Run"), "0");
    server->fullInstalled = true;
    boxes.clear();
    ASSERT_TRUE(start(home("b.doc")));
    EXPECT_EQ(window().CallMode, 1);
    close();
}

TEST_F(AHandOver, LeavesStartsWithoutADocumentOutOfIt) {
    ASSERT_TRUE(start(home("a.doc")));
    StartUp second(programFolder(), win::WindowsPath(started));
    // A start without a document shows its own window in call mode 0, with an empty list and no
    // timer, and its close leaves the receiver's Run at "1".
    ASSERT_TRUE(second.Main(""));
    EXPECT_EQ(second.window()->CallMode, 0);
    EXPECT_EQ(second.window()->LstFile.ListCount(), 0);
    EXPECT_EQ(second.window()->Timer1.Interval(), 0u);
    second.window()->LblClose.click();
    EXPECT_EQ(value("Run"), "1");
    close();
}

TEST(HandOverValues, SplitWhatPeersWriteAndKeepQuotedPiecesWhole) {
    struct Case {
        const char* value;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"a,,b", {"a", "", "b"}},
        {",a,", {"", "a", ""}},
        {"", {""}},
        {"\"x, y\",b", {"x, y", "b"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"\"a.doc\" \"b.doc\",c", {"\"a.doc\" \"b.doc\"", "c"}},
        {"\"unclosed,b", {"\"unclosed", "b"}},
    };
    // Commas split and empty pieces survive. A wholly quoted piece loses its quotes, and its
    // doubled quotes become one. A piece with loose quotes or an unclosed quote stays as written.
    for (const Case& c : cases)
        EXPECT_EQ(SplitHandOver(c.value), c.pieces) << c.value;
    std::string value;
    // Names holding commas and quotes come back unchanged through AppendHandOver and
    // SplitHandOver.
    for (const char* document : {"C:\\a.doc", "C:\\b, c.doc", "\"q\" \"r\""})
        value = AppendHandOver(value, document);
    EXPECT_EQ(SplitHandOver(value),
              (std::vector<std::string>{"C:\\a.doc", "C:\\b, c.doc", "\"q\" \"r\""}))
        << value;
}

} // namespace
