// Adding documents on the headless toolkit: the open dialog with its filter from the
// server's lists, insertion at the selected entry as it stands when the dialog closes, drops
// judged file by file by the server and refused while busy, and the mail option rule.

#include "DesktopFixture.h"
#include "files/Files.h"

#include <algorithm>

using namespace lumatro;
using namespace lumatro::test;

namespace {

using Adding = DesktopFixture;
using Entries = std::vector<std::string>;

// Fails the test when the box and its caption differ, then returns the box's state, so each check
// covers both controls of the mail option rule: enabled only while the list holds fewer than two
// entries.
bool mailEnabled(frmMain& w) {
    EXPECT_EQ(w.OptMail.Enabled(), w.LblMail.Enabled()) << "the box and its caption alike";
    return w.OptMail.Enabled();
}

TEST_F(Adding, OpensTheDialogOnTheServersListsInTheirOrder) {
    ASSERT_TRUE(start());
    fill({"A", "B", "C"});
    listMenu("ss_lst_add"); // cancelled: the dialog has no answer
    ASSERT_EQ(toolkit.dialogs().size(), 1u);
    EXPECT_EQ(window().CDialog.Filter(),
              "All|*.doc;*.rtf;*.txt;*.htm;*.html;*.xhtm;*.xls;*.csv;*.ppt;*.pps"
              "|Word document|*.doc|Excel document|*.xls;*.csv|Powerpoint document|*.ppt;*.pps");
    const auto& shown = toolkit.dialogs()[0];
    EXPECT_FALSE(shown.save);
    EXPECT_EQ(shown.title, "Open file");
    EXPECT_EQ(shown.filterIndex, 0);
    ASSERT_EQ(shown.filters.size(), 4u);
    EXPECT_EQ(shown.filters[0].label, "All");
    EXPECT_EQ(shown.fileName, "");
    // Cancel: the empty name goes to the server, nothing is added, no message.
    EXPECT_EQ(server->calls.back(), "IsValidFile=");
    EXPECT_EQ(list(), (Entries{"A", "B", "C"}));
    EXPECT_TRUE(boxes.shown().empty());
    // Three entries, so the rule keeps mail off after the cancelled add.
    EXPECT_FALSE(mailEnabled(window()));

    // A list the server leaves empty leaves its entry out, the others still paired.
    server->excelExtensions.clear();
    // Called directly, so the filter is built again from the server's lists as they are now, with
    // the Excel pair gone.
    EXPECT_EQ(window().OpenDialogFilter(),
              "All|*.doc;*.rtf;*.txt;*.htm;*.html;*.xhtm;*.xls;*.csv;*.ppt;*.pps"
              "|Word document|*.doc|Powerpoint document|*.ppt;*.pps");
}

TEST_F(Adding, InsertsAtTheEntrySelectedWhenTheDialogCloses) {
    ASSERT_TRUE(start());
    const std::string x = document("x.doc");
    fill({"A", "B", "C", "D"}, 0);
    toolkit.answerFileDialog([&](const win::ui::FileDialogRequest&) {
        window().LstFile.setListIndex(2); // the user picks C meanwhile
        return std::optional<std::filesystem::path>(started / "x.doc");
    });
    listMenu("ss_lst_add");
    // x goes in at index 2, the selection when the dialog returned, not at 0 where A was selected
    // when it opened; C moves down to 3.
    EXPECT_EQ(list(), (Entries{"A", "B", x, "C", "D"}));
    EXPECT_EQ(window().LstFile.ListIndex(), 3) << "still C";
    // Adding a document marks the list as not converted.
    EXPECT_FALSE(window().Converted);

    // Without a selection at the end, and the same file again as a second entry.
    window().LstFile.setListIndex(-1);
    toolkit.answerFileDialog(started / "x.doc");
    listMenu("ss_lst_add");
    // With no selection the file is appended, and an entry already in the list is accepted a
    // second time.
    EXPECT_EQ(list(), (Entries{"A", "B", x, "C", "D", x}));
    EXPECT_EQ(window().LstFile.ListIndex(), -1);
}

TEST_F(Adding, OpensTheDialogWhereTheLastDocumentWasAddedNotInTheSkinsFolder) {
    writeSkin("Test");
    setValue("Skin", "Test");
    ASSERT_TRUE(start());
    std::filesystem::create_directories(started / "letters");
    std::filesystem::create_directories(started / "sheets");
    document("letters/a.doc");
    document("sheets/b.xls");
    toolkit.answerFileDialog(started / "letters" / "a.doc");
    listMenu("ss_lst_add");
    EXPECT_EQ(toolkit.dialogs().back().initDir, "") << "the home folder, at first";
    listMenu("ss_lst_add");
    // After an add from letters, the next dialog opens in that folder, given as a Windows path.
    EXPECT_EQ(toolkit.dialogs().back().initDir, win::WindowsPath(started / "letters"));
    EXPECT_EQ(toolkit.dialogs().back().defaultExt, "");
    // A drop also moves the next dialog's folder, here to the dropped file's folder.
    window().LstFile.dropFiles({(started / "sheets" / "b.xls").string()});
    listMenu("ss_lst_add");
    EXPECT_EQ(toolkit.dialogs().back().initDir, win::WindowsPath(started / "sheets"));
}

TEST_F(Adding, LeavesOutANameTheServerRefusesWithoutAWord) {
    ASSERT_TRUE(start());
    fill({document("a.doc")});
    window().Converted = true;
    // No such file exists in the home folder; the test expects the server to refuse it and no
    // message to be shown.
    toolkit.answerFileDialog(started / "typed but missing.doc");
    listMenu("ss_lst_add");
    EXPECT_EQ(list().size(), 1u);
    EXPECT_TRUE(boxes.shown().empty());
    // Nothing was added, so Converted keeps the true set above.
    EXPECT_TRUE(window().Converted);
    EXPECT_TRUE(mailEnabled(window())) << "one entry: as it was";
}

TEST_F(Adding, AppendsTheDroppedFilesTheServerAcceptsInTheirOrder) {
    ASSERT_TRUE(start());
    const std::string a = document("a.doc");
    document("b.pdf");
    const std::string c = document("c.xls");
    fill({"first.doc"});
    // b.pdf exists but is left out; the accepted files follow the existing entry in drop order.
    window().LstFile.dropFiles(
        {(started / "a.doc").string(), (started / "b.pdf").string(), (started / "c.xls").string()});
    EXPECT_EQ(list(), (Entries{"first.doc", a, c}));
    EXPECT_FALSE(window().Converted);
    // Three entries, so mail is off.
    EXPECT_FALSE(mailEnabled(window()));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(Adding, RefusesADropWhileBusyAndStillAppliesTheMailRule) {
    ASSERT_TRUE(start());
    fill({"A", "B"});
    document("a.doc");
    // Showing PctInfo makes the window busy for this test; it is hidden again at the end.
    window().PctInfo.setVisible(true);
    window().LstFile.dropFiles({(started / "a.doc").string()});
    EXPECT_EQ(list(), (Entries{"A", "B"}));
    // Counts calls whose name starts with IsValidFile: the drop is refused before the server
    // judges any file.
    EXPECT_EQ(std::count_if(server->calls.begin(), server->calls.end(),
                            [](const std::string& c) { return c.rfind("IsValidFile", 0) == 0; }),
              0);
    EXPECT_FALSE(mailEnabled(window()));
    window().PctInfo.setVisible(false);
}

TEST_F(Adding, SaysWhyWhenTheServerFailsToJudgeAFile) {
    ASSERT_TRUE(start());
    server->failingCall = "IsValidFile";
    server->failureText = "The server has gone";
    document("a.doc");
    document("b.doc");
    window().LstFile.dropFiles({(started / "a.doc").string(), (started / "b.doc").string()});
    EXPECT_TRUE(list().empty());
    // Both files fail, but the drop shows a single message and adds nothing.
    EXPECT_EQ(boxTexts(), (Entries{"The server has gone"})) << "one message for the drop";
    EXPECT_EQ(boxes.shown()[0].style, win::MB_OK | win::MB_ICONERROR);
}

} // namespace
