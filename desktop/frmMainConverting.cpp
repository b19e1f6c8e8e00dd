// The main window's side of a conversion: the Convert button, the option captions, and the
// server's events that the window follows (progress, the end of each document, the end of
// the batch with the save of a merged PDF). The busy panel is the window's only busy flag.

#include "automation/Automation.h"
#include "files/Files.h"
#include "frmMain.h"
#include "interface/ZintorLib.h"
#include "machine/ComError.h"
#include "ui/MessageBox.h"

#include <algorithm>

namespace lumatro {

namespace automation = win::automation;
namespace ui = win::ui;

namespace {

constexpr float kProgressStart = 0.1f;
constexpr float kProgressEnd = 100;
constexpr const char* kSaveFilter = "Document PDF|*.pdf";

void toggle(ui::CheckBox& box) {
    box.setValue(box.Value() == ui::kUnchecked ? ui::kChecked : ui::kUnchecked);
}

// Whether two paths name one file, as the file system matches names.
bool nameOneFile(const std::string& a, const std::string& b) {
    const auto hostA = win::HostPath(a);
    const auto hostB = win::HostPath(b);
    if (!hostA || !hostB)
        return a == b;
    return hostA->lexically_normal() == hostB->lexically_normal();
}

// A call that found the server gone fails as the bus fails a call to a peer that has left
// (its name unknown, the answer or the object lost), and the server has left the bus: a
// server that answers with such a code of its own is still there.
bool serverGone(const win::ComError& error, const automation::DispatchPtr& server) {
    const win::HRESULT code = error.code();
    return (code == win::RPC_E_SERVER_UNAVAILABLE_HR || code == win::RPC_E_CALL_FAILED_HR ||
            code == automation::RPC_E_DISCONNECTED) &&
           !automation::ServerRunning(server);
}

} // namespace

void frmMain::showServerFailure(const std::string& reason, bool converting) {
    const InterfaceTexts& t = texts();
    win::MessageBox(converting ? t.ErrorZintorConvert + " :\r\n" + reason : reason,
                    t.ErrorWindowTitle, win::MB_OK | win::MB_ICONERROR);
}

std::string frmMain::failureText(const win::ComError& error) const {
    return serverGone(error, Vantrel) ? ownTexts_.serverEnded() : error.description();
}

void frmMain::showServerFailure(const win::ComError& error, bool converting) {
    showServerFailure(failureText(error), converting);
}

std::string frmMain::serverText(const automation::ReadOnlyPropertyId& property) const {
    try {
        return automation::Get(Vantrel, property).toString();
    } catch (const win::ComError& e) {
        return failureText(e);
    }
}

void frmMain::LblConvert_Click() {
    if (busy())
        return;
    const InterfaceTexts& t = texts();
    if (Converted) {
        if (LstFile.ListCount() == 1)
            win::MessageBox(t.InfoFileAlreadyConverted, t.InfoWindowTitle, win::MB_OK);
        else if (LstFile.ListCount() >= 2)
            win::MessageBox(t.InfoFilesAlreadyConverted, t.InfoWindowTitle, win::MB_OK);
        return;
    }
    Converted = true;
    PctInfo.setVisible(true);
    BarProgress.setValue(kProgressStart);
    if (LstFile.ListCount() == 0) {
        PctInfo.setVisible(false);
        return;
    }
    // The entries as they stand now: the calls below serve timers while they wait.
    startBatch(LstFile.items());
}

void frmMain::startBatch(const std::vector<std::string>& entries) {
    // The merge choice and the merged file's name belong to this batch from its start on.
    batch_ = Batch{};
    batch_.merged = OptLink.Value() == ui::kChecked;
    batch_.entries = static_cast<int>(entries.size());
    MergedFile.clear();
    try {
        automation::Put(Vantrel, zintor::members::Quality,
                        static_cast<std::int16_t>(cmbCompression.ListIndex() + 1));
        automation::Put(Vantrel, zintor::members::Autolaunch, OptShow.Value() == ui::kChecked);
        automation::Put(Vantrel, zintor::members::EMail,
                        OptMail.Value() == ui::kChecked && OptMail.Enabled());
        if (batch_.merged) {
            const auto list = automation::Collection::fromStrings(entries);
            automation::Call(Vantrel, zintor::members::ConvertListOfFile,
                             {automation::Variant(list), std::string(), false});
        } else {
            automation::Call(Vantrel, zintor::members::ClearListOfFile);
            for (const std::string& entry : entries)
                automation::Call(Vantrel, zintor::members::AddFile, {entry, std::string()});
            automation::Call(Vantrel, zintor::members::StartBatch);
        }
        // Unless the batch has ended already, while the calls above waited.
        if (busy())
            serverWatch_.emplace(Vantrel, [this] { serverEnded(); });
    } catch (const win::ComError& e) {
        // No batch of the server will end this one: idle again, nothing converted.
        batch_ = Batch{};
        PctInfo.setVisible(false);
        Converted = false;
        showServerFailure(e, true);
    }
}

void frmMain::LblMail_Click() {
    if (!busy())
        toggle(OptMail);
}

void frmMain::LblShow_Click() {
    if (!busy())
        toggle(OptShow);
}

void frmMain::LblLink_Click() {
    if (!busy())
        toggle(OptLink);
}

void frmMain::Vantrel_OnProgress(std::int16_t percent) {
    BarProgress.setValue(
        std::clamp(static_cast<float>(percent), BarProgress.Min(), BarProgress.Max()));
}

void frmMain::Vantrel_EndConvertion(const std::string& src, const std::string& dst,
                                    bool convertOk) {
    ++batch_.fileEvents;
    if (!convertOk) {
        batch_.failed.insert(src);
        showServerFailure(serverText(zintor::members::ErrLibelle), true);
    } else if (!batch_.failed.contains(src)) {
        // A document that failed stays, whatever the server reports after its failure.
        if (batch_.merged)
            MergedFile = dst;
        // Only the batch's own entries: a document handed over meanwhile is not converted.
        for (int i = 0; i < std::min(batch_.entries, LstFile.ListCount());) {
            if (LstFile.List(i) == src) {
                LstFile.RemoveItem(i);
                --batch_.entries;
            } else {
                ++i;
            }
        }
    }
    applyMailOptionRule();
}

void frmMain::offerMergedFile() {
    if (!batch_.merged || MergedFile.empty() ||
        win::GetFileAttributes(MergedFile) == win::INVALID_FILE_ATTRIBUTES)
        return;
    CDialog.setDialogTitle(texts().DialogSaveTitle);
    CDialog.setFilter(kSaveFilter);
    CDialog.setFilterIndex(0);
    CDialog.setCancelError(false);
    CDialog.setFileName(MergedFile);
    CDialog.setInitDir("");
    // "merged out" typed without an extension is saved as "merged out.pdf".
    CDialog.setDefaultExt("pdf");
    CDialog.ShowSave();
    const std::string chosen = CDialog.FileName();
    if (chosen.empty() || nameOneFile(chosen, MergedFile))
        return;
    // Copied first, removed only once the copy is there: a failure loses nothing.
    if (!win::CopyFile(MergedFile, chosen, win::FALSE)) {
        showServerFailure(ownTexts_.mergedNotCopied(chosen, win::GetLastError(), MergedFile),
                          false);
        return;
    }
    if (!win::DeleteFile(MergedFile))
        showServerFailure(ownTexts_.mergedNotRemoved(chosen, MergedFile, win::GetLastError()),
                          false);
}

void frmMain::serverEnded() {
    serverWatch_.reset();
    if (!busy())
        return;
    // As a batch that could not start: idle again, the documents left in the list.
    batch_ = Batch{};
    PctInfo.setVisible(false);
    Converted = false;
    showServerFailure(ownTexts_.serverEnded(), true);
}

void frmMain::Vantrel_BatchTerminated() {
    serverWatch_.reset();
    offerMergedFile();
    BarProgress.setValue(kProgressEnd);
    PctInfo.setVisible(false);
    std::int32_t errType = zintor::Unknown;
    std::string reason;
    try {
        errType = automation::Get(Vantrel, zintor::members::ErrType).toLong();
    } catch (const win::ComError& e) {
        reason = failureText(e);
    }
    // A batch refused as a whole reports no document: the server's text says why.
    const bool refused = batch_.fileEvents == 0 && errType != zintor::NoError;
    if (refused && reason.empty())
        reason = serverText(zintor::members::ErrLibelle);
    const bool handedMeanwhile = LstFile.ListCount() > batch_.entries;
    Converted = errType == zintor::NoError && batch_.failed.empty() && !handedMeanwhile;
    batch_ = Batch{};
    if (refused)
        showServerFailure(reason, true);
}

} // namespace lumatro
