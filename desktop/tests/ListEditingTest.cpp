// The file list on the headless toolkit: its popup menu and the enabled states of its items,
// the four moves by button and by menu item, Remove (item and Delete key, also while busy),
// Clear, the double click, and the mail option rule of removing and clearing.

#include "DesktopFixture.h"
#include "system/Shell.h"

#include <map>

using namespace lumatro;
using namespace lumatro::test;

namespace {

using ListEditing = DesktopFixture;
using Entries = std::vector<std::string>;

// One move: the list and selection before it, the move's name, and the list and selection expected
// after it.
struct MoveCase {
    Entries before;
    int selected;
    const char* move; // "first", "previous", "next" or "last"
    Entries after;
    int selectedAfter;
};

// The gtest printer for MoveCase, used in the trace, e.g. "next with 2 selected".
void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << c.move << " with " << c.selected << " selected";
}

TEST_F(ListEditing, MovesTheSelectedEntryByItsIndexWithTheButtonsAndTheMenuAlike) {
    // The selected entry is taken out and put back at index 0, one up, one down or at the end:
    // {"A","B","C"} with 2 selected and "first" gives {"C","A","B"}, selected at 0. Moves past an
    // end, with nothing selected or on an empty list change nothing. The duplicate case shows that
    // moves go by index, not text: the selection drops to 0 though the list reads the same.
    const MoveCase cases[] = {
        {{"A", "B", "C"}, 1, "first", {"B", "A", "C"}, 0},
        {{"A", "B", "C"}, 1, "previous", {"B", "A", "C"}, 0},
        {{"A", "B", "C"}, 1, "next", {"A", "C", "B"}, 2},
        {{"A", "B", "C"}, 1, "last", {"A", "C", "B"}, 2},
        {{"A", "B", "C"}, 2, "next", {"A", "B", "C"}, 2},
        {{"A", "B", "C"}, 2, "last", {"A", "B", "C"}, 2},
        {{"A", "B", "C"}, 2, "first", {"C", "A", "B"}, 0},
        {{"A", "B", "C"}, 0, "first", {"A", "B", "C"}, 0},
        {{"A", "B", "C"}, 0, "previous", {"A", "B", "C"}, 0},
        {{"A"}, 0, "first", {"A"}, 0},
        {{"A"}, 0, "previous", {"A"}, 0},
        {{"A"}, 0, "next", {"A"}, 0},
        {{"A"}, 0, "last", {"A"}, 0},
        {{"A", "A", "B"}, 1, "previous", {"A", "A", "B"}, 0},
        {{"A", "B", "C"}, -1, "first", {"A", "B", "C"}, -1},
        {{"A", "B", "C"}, -1, "last", {"A", "B", "C"}, -1},
        {{}, -1, "next", {}, -1},
    };
    ASSERT_TRUE(start());
    frmMain& w = window();
    const std::map<std::string, win::ui::Label*> buttons = {{"first", &w.LblFirst},
                                                            {"previous", &w.LblPrevious},
                                                            {"next", &w.LblNext},
                                                            {"last", &w.LblLast}};
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        // The list is filled again before each path, since the button may have reordered it.
        fill(c.before, c.selected);
        buttons.at(c.move)->click();
        EXPECT_EQ(list(), c.after);
        EXPECT_EQ(w.LstFile.ListIndex(), c.selectedAfter);

        fill(c.before, c.selected);
        // The menu items are named ss_lst_ plus the move, inside the Move submenu.
        listMenu(std::string("ss_lst_") + c.move);
        EXPECT_EQ(list(), c.after) << "through the Move submenu";
        EXPECT_EQ(w.LstFile.ListIndex(), c.selectedAfter);
    }
    fill({"A", "B", "C"}, 1);
    // The visible progress picture makes the window busy, and then both buttons do nothing.
    w.PctInfo.setVisible(true);
    w.LblFirst.click();
    w.LblLast.click();
    EXPECT_EQ(list(), (Entries{"A", "B", "C"})) << "no move while busy";
    w.PctInfo.setVisible(false);
}

TEST_F(ListEditing, OffersOnlyWhatTheListAllowsAndNothingWhileBusy) {
    struct Case {
        Entries entries;
        int selected;
        bool remove, clear, move;
    } cases[] = {
        {{}, -1, false, false, false},
        {{"A", "B"}, -1, false, true, false},
        {{"A", "B"}, 1, true, true, true},
    };
    ASSERT_TRUE(start());
    // Add is always on; Clear needs entries, and Remove and Move also need a selection.
    for (const Case& c : cases) {
        fill(c.entries, c.selected);
        listMenu();
        const auto& shown = toolkit.popups().back();
        ASSERT_EQ(shown.menu, "menu_lst");
        std::vector<std::string> visible;
        for (const auto& item : shown.items)
            visible.push_back(item.separator ? "-" : item.caption + (item.enabled ? "" : " (off)"));
        EXPECT_EQ(visible, (Entries{"Add ...", std::string("Remove") + (c.remove ? "" : " (off)"),
                                    "-", std::string("Clear") + (c.clear ? "" : " (off)"), "-",
                                    std::string("Move") + (c.move ? "" : " (off)")}));
        EXPECT_EQ(window().LstFile.ListIndex(), c.selected) << "a right click selects nothing";
    }
    // The Move submenu is the last item of the last popup shown, with four moves from First to
    // Last.
    const auto& moves = toolkit.popups().back().items.back().items;
    ASSERT_EQ(moves.size(), 4u);
    EXPECT_EQ(moves[0].caption, "First");
    EXPECT_EQ(moves[3].caption, "Last");

    const auto shownBefore = toolkit.popups().size();
    window().PctInfo.setVisible(true);
    listMenu();
    // While busy, the right click opens no popup at all, so the popup count stays the same.
    EXPECT_EQ(toolkit.popups().size(), shownBefore);
    window().PctInfo.setVisible(false);
}

TEST_F(ListEditing, RemovesTheSelectedEntryAndEnablesMailBelowTwoEntries) {
    struct Case {
        Entries entries;
        int selected;
        Entries after;
        bool mailEnabled;
        bool converted;
    } cases[] = {
        {{"A", "B"}, 1, {"A"}, true, false},
        {{"A", "B", "C"}, 0, {"B", "C"}, false, false},
        {{"A"}, 0, {}, true, true},
        {{"A", "B", "C"}, -1, {"A", "B", "C"}, false, false},
    };
    ASSERT_TRUE(start());
    frmMain& w = window();
    // Removal leaves nothing selected. Mail is enabled once at most one entry is left, and
    // Converted turns true only when the last entry goes. The fourth case removes nothing and
    // leaves mail off.
    for (const Case& c : cases) {
        fill(c.entries, c.selected);
        // Mail and Converted are reset before each case so that only the removal can set them.
        w.Converted = false;
        w.OptMail.setEnabled(false);
        w.LblMail.setEnabled(false);
        listMenu("ss_lst_remove");
        if (c.selected < 0) // the item is disabled: the Delete key instead
            w.LstFile.releaseKey(win::ui::kKeyDelete, 0);
        EXPECT_EQ(list(), c.after);
        EXPECT_EQ(w.LstFile.ListIndex(), -1);
        EXPECT_EQ(w.OptMail.Enabled(), c.mailEnabled);
        EXPECT_EQ(w.LblMail.Enabled(), c.mailEnabled);
        EXPECT_EQ(w.Converted, c.converted);
    }
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(ListEditing, TheDeleteKeyRemovesAlsoWhileBusyAndOtherKeysNothing) {
    ASSERT_TRUE(start());
    frmMain& w = window();
    fill({"A", "B", "C"}, 1);
    w.PctInfo.setVisible(true);
    // The letter key removes nothing; Delete removes the selected B even with Shift and Ctrl held
    // and the window busy.
    w.LstFile.releaseKey('A', 0);
    w.LstFile.releaseKey(win::ui::kKeyDelete, win::ui::kShiftMask | win::ui::kCtrlMask);
    EXPECT_EQ(list(), (Entries{"A", "C"}));
    w.PctInfo.setVisible(false);
}

TEST_F(ListEditing, ClearsEveryEntryAndEnablesMailButLeavesConvertedAlone) {
    ASSERT_TRUE(start());
    frmMain& w = window();
    fill({"A", "B", "C", "D", "E"}, 2);
    w.Converted = false;
    w.OptMail.setEnabled(false);
    w.LblMail.setEnabled(false);
    listMenu("ss_lst_clear");
    // Unlike removing the last entry, Clear leaves Converted false.
    EXPECT_TRUE(list().empty());
    EXPECT_TRUE(w.OptMail.Enabled());
    EXPECT_TRUE(w.LblMail.Enabled());
    EXPECT_FALSE(w.Converted);
}

TEST_F(ListEditing, ADoubleClickChangesNothing) {
    ASSERT_TRUE(start());
    fill({document("a.doc")}, 0);
    // A double click keeps the entry, opens nothing through the shell and sends no batch to the
    // server.
    window().LstFile.doubleClick();
    EXPECT_EQ(list().size(), 1u);
    EXPECT_TRUE(win::RecordedShellLines("shell-open.log").empty());
    EXPECT_TRUE(server->batchCalls().empty());
}

} // namespace
