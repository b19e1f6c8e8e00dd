#include "ui/qt/QtMessageBoxes.h"

#include <QMessageBox>
#include <QPushButton>

namespace win {

namespace {

QMessageBox::Icon iconOf(UINT style) {
    switch (style & 0xF0) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// The buttons in Windows' order; the first is the default.
std::vector<std::pair<QMessageBox::StandardButton, int>> buttonsOf(UINT style) {
    switch (style & 0x0F) {
    case MB_OKCANCEL:
        return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNOCANCEL:
        return {
            {QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    default:
        return {{QMessageBox::Ok, IDOK}};
    }
}

} // namespace

int QtMessageBoxes::show(const std::string& text, const std::string& title, UINT style) {
    QMessageBox box;
    box.setWindowTitle(QString::fromStdString(title));
    box.setText(QString::fromStdString(text));
    box.setIcon(iconOf(style));
    auto buttons = buttonsOf(style);
    QMessageBox::StandardButtons set;
    for (const auto& [button, id] : buttons)
        set |= button;
    box.setStandardButtons(set);
    box.setDefaultButton(buttons.front().first);
    box.exec();
    auto clicked = box.standardButton(box.clickedButton());
    for (const auto& [button, id] : buttons)
        if (button == clicked)
            return id;
    // Closed without a button: Cancel when the box has one, else its first button.
    for (const auto& [button, id] : buttons)
        if (id == IDCANCEL)
            return id;
    return buttons.front().second;
}

} // namespace win
