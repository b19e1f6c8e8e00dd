// The main window's list editing: the list's popup menu, Remove (also the Delete key, also
// while busy), Clear, the four moves, and the mail option rule that every change of the list
// applies.

#include "frmMain.h"

namespace lumatro {

namespace ui = win::ui;

void frmMain::applyMailOptionRule() {
    const bool enabled = LstFile.ListCount() < 2;
    OptMail.setEnabled(enabled);
    LblMail.setEnabled(enabled);
}

void frmMain::LstFile_MouseDown(int button, int, int x, int y) {
    // The entry under the mouse is not selected: the menu acts on the selected one.
    if (button != ui::kRightButton || busy())
        return;
    ss_lst_add.setEnabled(true);
    if (LstFile.ListCount() == 0) {
        ss_lst_remove.setEnabled(false);
        ss_lst_clear.setEnabled(false);
        ss_lst_move.setEnabled(false);
    } else {
        const bool selected = LstFile.SelCount() > 0;
        ss_lst_clear.setEnabled(true);
        ss_lst_remove.setEnabled(selected);
        ss_lst_move.setEnabled(selected);
    }
    PopupMenu(menu_lst, LstFile.formLeft() + x, LstFile.formTop() + y);
}

void frmMain::LstFile_KeyUp(int keyCode, int) {
    if (keyCode == ui::kKeyDelete)
        ss_lst_remove_Click();
}

void frmMain::LstFile_DblClick() {
    // Nothing: a double click opens no document.
}

void frmMain::ss_lst_remove_Click() {
    const int selected = LstFile.ListIndex();
    if (selected < 0)
        return;
    LstFile.RemoveItem(selected);
    if (selected < batch_.entries)
        --batch_.entries;
    if (LstFile.ListCount() == 0)
        Converted = true;
    applyMailOptionRule();
}

void frmMain::ss_lst_clear_Click() {
    LstFile.Clear();
    batch_.entries = 0;
    applyMailOptionRule();
}

void frmMain::moveSelected(Move move) {
    const int count = LstFile.ListCount();
    const int i = LstFile.ListIndex();
    if (busy() || count == 0 || i < 0)
        return;
    const bool towardsTop = move == Move::First || move == Move::Previous;
    if ((towardsTop && i == 0) || (!towardsTop && i == count - 1))
        return;
    const std::string text = LstFile.List(i);
    LstFile.RemoveItem(i);
    int target = -1; // the end
    switch (move) {
    case Move::First:
        target = 0;
        break;
    case Move::Previous:
        target = i - 1;
        break;
    case Move::Next:
        target = i + 1 == LstFile.ListCount() ? -1 : i + 1;
        break;
    case Move::Last:
        break;
    }
    LstFile.AddItem(text, target);
    LstFile.setListIndex(target == -1 ? LstFile.ListCount() - 1 : target);
}

void frmMain::LblFirst_Click() {
    moveSelected(Move::First);
}

void frmMain::LblPrevious_Click() {
    moveSelected(Move::Previous);
}

void frmMain::LblNext_Click() {
    moveSelected(Move::Next);
}

void frmMain::LblLast_Click() {
    moveSelected(Move::Last);
}

void frmMain::ss_lst_first_Click() {
    LblFirst_Click();
}

void frmMain::ss_lst_previous_Click() {
    LblPrevious_Click();
}

void frmMain::ss_lst_next_Click() {
    LblNext_Click();
}

void frmMain::ss_lst_last_Click() {
    LblLast_Click();
}

} // namespace lumatro
