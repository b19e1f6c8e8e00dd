// The main window's two ways of adding documents: the open dialog of the list's Add item and
// a drop of files onto the list. The server judges every file (IsValidFile); a file it
// refuses is left out without a word.

#include "automation/Automation.h"
#include "frmMain.h"
#include "interface/ZintorLib.h"
#include "machine/ComError.h"

namespace lumatro {

namespace automation = win::automation;

namespace {

// "label|*.a;*.b", or nothing for a list without an element.
std::string filterPiece(const std::string& label, const automation::CollectionPtr& extensions) {
    if (extensions->Count() == 0)
        return {};
    std::string piece = label + "|";
    for (win::LONG i = 1; i <= extensions->Count(); ++i) {
        if (i > 1)
            piece += ";";
        piece += "*." + extensions->Item(i).toString();
    }
    return piece;
}

bool isValidFile(const automation::DispatchPtr& server, const std::string& path) {
    return automation::Call(server, zintor::members::IsValidFile, {path}).toBool();
}

} // namespace

std::string frmMain::OpenDialogFilter() {
    const InterfaceTexts& t = texts();
    const std::pair<const std::string*, automation::ReadOnlyPropertyId> entries[] = {
        {&t.DialogAllExtension, zintor::members::ExtensionValidList},
        {&t.DialogWordExtension, zintor::members::ExtensionValidWord},
        {&t.DialogExcelExtension, zintor::members::ExtensionValidExcel},
        {&t.DialogPowerpointExtension, zintor::members::ExtensionValidPowerpoint},
    };
    std::string filter;
    for (const auto& [label, property] : entries) {
        // An empty list leaves its entry out, so that labels and patterns stay paired.
        const std::string piece =
            filterPiece(*label, automation::Get(Vantrel, property).toCollection());
        if (piece.empty())
            continue;
        if (!filter.empty())
            filter += "|";
        filter += piece;
    }
    return filter;
}

void frmMain::added(const std::string& document) {
    Converted = false;
    lastAddFolder_ = document.substr(0, document.find_last_of('\\'));
}

void frmMain::ss_lst_add_Click() {
    try {
        CDialog.setDialogTitle(texts().DialogOpenTitle);
        CDialog.setFilter(OpenDialogFilter());
        CDialog.setFilterIndex(0);
        CDialog.setCancelError(false);
        CDialog.setFileName("");
        CDialog.setInitDir(lastAddFolder_);
        CDialog.setDefaultExt("");
        CDialog.ShowOpen();
        // The selection is read now: the list may have changed while the dialog was open.
        const std::string name = CDialog.FileName();
        if (isValidFile(Vantrel, name)) {
            if (LstFile.SelCount() >= 1)
                LstFile.AddItem(name, LstFile.ListIndex());
            else
                LstFile.AddItem(name);
            added(name);
        }
    } catch (const win::ComError& e) {
        showServerFailure(e, false);
    }
    applyMailOptionRule();
}

void frmMain::LstFile_OLEDragDrop(const std::vector<std::string>& files) {
    if (!busy()) {
        try {
            for (const std::string& file : files) {
                if (isValidFile(Vantrel, file)) {
                    LstFile.AddItem(file);
                    added(file);
                }
            }
        } catch (const win::ComError& e) {
            showServerFailure(e, false);
        }
    }
    applyMailOptionRule();
}

} // namespace lumatro
