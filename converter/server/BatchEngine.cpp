#include "server/BatchEngine.h"

#include "automation/CreateObject.h"
#include "core/Extensions.h"
#include "core/FileChecks.h"
#include "core/FileList.h"
#include "core/PathNames.h"
#include "core/ServerKeys.h"
#include "core/TextCase.h"
#include "files/Files.h"
#include "machine/ComError.h"
#include "registry/zqRegistry.h"
#include "routes/EndOfJobWait.h"
#include "routes/OfficeApplications.h"
#include "routes/OfficeRoutes.h"
#include "routes/PrinterSettingsFile.h"
#include "routes/RouteFailure.h"
#include "server/BatchHost.h"
#include "server/BatchProgress.h"
#include "server/ConverterEvents.h"
#include "server/MachineBatchLock.h"
#include "server/ServerRouteHost.h"
#include "server/mdlConverter.h"
#include "ui/MessageBox.h"

#include <algorithm>

namespace zintor {

namespace {

constexpr std::int16_t kAutomationTrue = -1;
constexpr const char* kEndConvertOption = " -EndConvert";
constexpr const char* kPdfExtension = ".pdf";

// Runs a clean-up step whatever happened before; its failure is kept when none was.
template <class Step> void cleanUp(std::exception_ptr& failure, Step&& step) {
    try {
        step();
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
}

// The product reads the names from its settings file, one line each; an empty "Output File"
// is not written at all.
bool UsableOutputName(const PrinterSettings& s) {
    auto oneLine = [](const std::string& text) {
        return text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
    };
    return !s.OutputFile.empty() && oneLine(s.OutputFile) && oneLine(s.OutputFolder);
}

std::optional<win::FileVersion> VersionOf(const std::optional<win::MachinePath>& path) {
    return path ? win::GetFileVersion(*path) : std::nullopt;
}

// A PDF at `path` that is not the one found there before the job.
bool MadeSince(const std::optional<win::MachinePath>& path,
               const std::optional<win::FileVersion>& before) {
    if (!path || !FileExists(*path))
        return false;
    const auto now = win::GetFileVersion(*path);
    return now && (!before || !(*now == *before));
}

bool inList(const std::string& extension, void (*addExtensions)(ExtensionList&)) {
    ExtensionList list;
    addExtensions(list);
    return IsInList(extension, list);
}

} // namespace

void BatchEngine::Run() {
    ConverterEvents& events = host_.Events();
    PrinterSettingsFile& settingsFile = host_.SettingsFile();
    std::exception_ptr failure;
    {
        mdlConverter::RunningBatch running([this] { host_.Cancel(); });
        cancelledBefore_ = host_.CancelRequested();
        events.BatchStarted();
        // Released only once the settings file is put back.
        MachineBatchLock machineLock;
        try {
            if (TakeMachineLock(machineLock)) {
                // Never back up what a batch that died left in the file.
                settingsFile.RestoreAbandonedBatch();
                settingsFile.BackupPrinterSettings();
                host_.Errors().Clear();
                if (CheckList())
                    ConvertFiles();
            }
        } catch (...) {
            failure = std::current_exception();
        }
        cleanUp(failure, [&] { settingsFile.RestorePrinterSettings(); });
        if (failure)
            cleanUp(failure, [&] { ReportFailure(failure); });
    }
    // The batch is over once its last event goes out: a client may schedule its next batch
    // from inside this one.
    events.BatchTerminated();
    if (failure)
        std::rethrow_exception(failure);
}

bool BatchEngine::Stopped() const {
    return (!cancelledBefore_ && host_.CancelRequested()) || mdlConverter::IsStopping();
}

bool BatchEngine::TakeMachineLock(MachineBatchLock& lock) {
    if (lock.Acquire(BatchWaitTimeout(host_.Registry()), [this] { return Stopped(); }))
        return true;
    host_.Errors().Clear();
    if (!Stopped())
        Refuse(errors::DllLocked(host_.Text()));
    return false;
}

bool BatchEngine::CheckList() {
    if (host_.List().Count() == 0 || !AreAllFilesValid(host_.List(), &documents_)) {
        Refuse(errors::InvalidFormat(host_.Text()));
        return false;
    }
    if (!host_.Settings().FullInstalled) {
        Refuse(errors::ZintorNotFound(host_.Text()));
        return false;
    }
    return true;
}

void BatchEngine::ConvertFiles() {
    {
        ServerRouteHost route(host_);
        if (!WaitForFreePrinter(route, [this] { return Stopped(); }))
            return;
    }
    host_.SettingsFile().SetLock(true);
    std::exception_ptr failure;
    try {
        Prepare();
        ConvertAll();
    } catch (...) {
        failure = std::current_exception();
    }
    cleanUp(failure, [&] { QuitApplications(); });
    cleanUp(failure, [&] { host_.SettingsFile().SetLock(false); });
    if (failure)
        std::rethrow_exception(failure);
}

void BatchEngine::Prepare() {
    PrinterSettings& s = host_.Settings();
    s.CombineDocuments = false;
    s.ProcessPDF = host_.Registry().GetValue(static_cast<win::LONG>(win::HKEY_LOCAL_MACHINE),
                                             kServerKey, 1, "EndProcessExe") +
                   kEndConvertOption;
    // In a merged batch the product mails or shows the one PDF after its last job only.
    restoreEMail_ = s.EMail == kAutomationTrue && host_.CombineMode();
    if (restoreEMail_)
        s.EMail = 0;
    restoreAutolaunch_ = s.Autolaunch == kAutomationTrue && host_.CombineMode();
    if (restoreAutolaunch_)
        s.Autolaunch = 0;
}

void BatchEngine::ConvertAll() {
    const std::size_t count = host_.List().Count();
    std::string firstDst;
    for (std::size_t i = 1; i <= count; ++i) {
        if (!ConvertOne(i, firstDst) || host_.CancelRequested())
            return;
        host_.PauseAfterFile();
    }
}

// One document of the batch on its way: the PDF it is printed to and what became of it.
struct BatchEngine::FileJob {
    std::size_t position = 0;
    // Copies: clients' event handlers must not leave the batch holding a dangling entry.
    std::string src;
    std::string dst;
    // The product was given a name of its own for the PDF.
    bool named = false;
    bool converted = false;
    bool made = false;
    // A PDF of that name from before this job (an earlier conversion's) is not its PDF.
    std::optional<win::FileVersion> before;
};

bool BatchEngine::ConvertOne(std::size_t i, std::string& firstDst) {
    ConverterEvents& events = host_.Events();
    if (i == host_.List().Count())
        PutBackHeldOptions();
    FileJob job = NameOutput(i, firstDst);
    if (i == 1)
        firstDst = job.dst;
    events.BeginConvertion(job.src, host_.CombineMode() ? firstDst : job.dst);
    PrintNamed(job);
    events.OnProgress(ProgressPercent(i, host_.List().Count()));
    if (!job.converted) {
        events.EndConvertion(job.src, job.dst, false);
        if (host_.HaltOnError() == kAutomationTrue)
            return false;
    }
    if (host_.CombineMode())
        ReportMerged(job, firstDst);
    else
        ReportOwnPdf(job);
    return true;
}

void BatchEngine::PutBackHeldOptions() {
    PrinterSettings& s = host_.Settings();
    if (restoreEMail_)
        s.EMail = kAutomationTrue;
    if (restoreAutolaunch_)
        s.Autolaunch = kAutomationTrue;
}

BatchEngine::FileJob BatchEngine::NameOutput(std::size_t i, const std::string& firstDst) {
    PrinterSettings& s = host_.Settings();
    FileJob job;
    job.position = i;
    job.src = host_.List().Item(i).FileSrc;
    job.dst = host_.List().Item(i).FileDst;
    // In a merged batch, every document after the first goes on into the first one's PDF.
    if (s.CombineDocuments)
        return job;
    // Also when no job has started that PDF yet (the documents before were empty workbooks):
    // the merged PDF is where the events say it is.
    const std::string& named = host_.CombineMode() && i > 1 && job.dst.empty() ? firstDst : job.dst;
    if (!named.empty()) {
        s.OutputFile = GetFileBaseName(named);
        s.OutputFolder = GetFileFolder(named);
    } else {
        s.OutputFile = GetFileFolder(job.src) + GetFileBaseName(job.src) + kPdfExtension;
        s.OutputFolder = GetFileFolder(job.src);
        job.dst = s.OutputFile;
        host_.List().Item(i).FileDst = job.dst;
    }
    const std::string& pdf = named.empty() ? job.dst : named;
    outputRefusal_ = CheckOutput(pdf);
    pdf_ = win::MachinePath::find(pdf);
    pdfSources_.clear();
    return job;
}

BatchEngine::OutputRefusal BatchEngine::CheckOutput(const std::string& pdf) {
    PrinterSettings& s = host_.Settings();
    // The product would put it in a folder of its own, or the server's current one: not
    // where the client stands.
    if (!win::IsFullPath(pdf))
        return OutputRefusal::NotFullPath;
    // The product ends every name it is given with ".pdf".
    const std::string extension = GetFileExtension(pdf);
    if (!UsableOutputName(s) || lowerCase(extension) != "pdf")
        return OutputRefusal::Name;
    // "UPPER.PDF" would become "UPPER.pdf", another file wherever case counts; a full path
    // the product takes as it stands.
    if (extension != "pdf")
        s.OutputFile = pdf;
    return OutputRefusal::None;
}

void BatchEngine::PrintNamed(FileJob& job) {
    // A name the product cannot be given, or none (it would keep an earlier job's "Output
    // File" and write over that document's PDF), or the PDF of an earlier document of this
    // batch under any of its names: this document fails, the batch goes on.
    OutputRefusal refusal = outputRefusal_;
    if (refusal == OutputRefusal::None && !host_.CombineMode() && pdf_) {
        const auto earlier =
            std::find_if(destinations_.begin(), destinations_.end(),
                         [&](const win::MachinePath& made) { return win::SameEntry(made, *pdf_); });
        if (earlier != destinations_.end())
            refusal = OutputRefusal::Name;
        else
            destinations_.push_back(*pdf_);
    }
    job.named = refusal == OutputRefusal::None;
    if (!job.named) {
        Refuse(refusal == OutputRefusal::NotFullPath
                   ? errors::OutputPathNotFull(host_.Text(), job.src)
                   : errors::OutputNameInvalid(host_.Text(), job.src));
        return;
    }
    job.before = VersionOf(pdf_);
    job.converted = PrintDocument(job.src);
    pdfSources_.push_back(DocumentAt(job.position, job.src));
    job.made = MadeSince(pdf_, job.before);
    if (job.made)
        SharePdf();
}

void BatchEngine::ReportMerged(const FileJob& job, const std::string& firstDst) {
    ConverterEvents& events = host_.Events();
    const bool emptyWorkbook = host_.Errors().type() == ExcelFileEmpty;
    mergedMade_ = mergedMade_ || job.made;
    // A document that failed has had its end: it is in no PDF. An empty workbook adds no
    // pages and is no failure: it ends as the merged PDF stands.
    if (job.converted || emptyWorkbook) {
        // A printed document is in the merged PDF only when its job changed that PDF.
        const bool inPdf = job.converted ? job.made : mergedMade_ && pdf_ && FileExists(*pdf_);
        if (!inPdf && !emptyWorkbook)
            host_.Errors().Record(errors::PdfFileNotFound(host_.Text(), job.src));
        events.EndConvertion(job.src, firstDst, inPdf);
    }
    events.FileConverted(job.src, firstDst);
    // An empty workbook made no PDF: the next file starts it again.
    if (emptyWorkbook)
        host_.Errors().ClearType();
    else
        host_.Settings().CombineDocuments = true;
}

void BatchEngine::ReportOwnPdf(const FileJob& job) {
    ConverterEvents& events = host_.Events();
    if (job.named) {
        if (!job.made)
            host_.Errors().Record(errors::PdfFileNotFound(host_.Text(), job.src));
        events.EndConvertion(job.src, job.dst, job.made);
    }
    events.FileConverted(job.src, job.dst);
}

std::optional<win::MachinePath> BatchEngine::DocumentAt(std::size_t position,
                                                        const std::string& src) const {
    if (position <= documents_.size() && documents_[position - 1].windows() == src)
        return documents_[position - 1];
    return win::MachinePath::find(src);
}

void BatchEngine::SharePdf() {
    // The printer makes a PDF its owner alone reads; others read it as they read its
    // documents. One that cannot be found leaves it so.
    std::vector<win::MachinePath> documents;
    for (const auto& source : pdfSources_) {
        if (!source)
            return;
        documents.push_back(*source);
    }
    win::ShareNoWiderThan(*pdf_, documents);
}

bool BatchEngine::PrintDocument(const std::string& src) {
    PrinterSettings& s = host_.Settings();
    // The registry failing under the batch (a damaged hive) fails this document at once, its
    // text naming the hive; the next document tries again.
    try {
        host_.Registry().SetValue(static_cast<win::LONG>(win::HKEY_CURRENT_USER), kServerKey, 1,
                                  "EndProcessFile", s.OutputFile);
    } catch (const win::ComError&) {
        ReportFailure(std::current_exception());
        return false;
    }
    // Until a job of this batch has made the merged PDF, whatever is at its destination is
    // another batch's: no job is appended to it.
    const bool combine = s.CombineDocuments;
    s.CombineDocuments = combine && mergedMade_;
    host_.SettingsFile().SavePrinterSettings();
    s.CombineDocuments = combine;
    try {
        return RunRoute(src);
    } catch (const win::ComError&) {
        // Only the route's first write of "EndConvert", before anything is printed, gets here.
        ReportFailure(std::current_exception());
        return false;
    }
}

bool BatchEngine::RunRoute(const std::string& src) {
    ServerRouteHost route(host_);
    const std::string extension = GetFileExtension(src);
    bool converted = false;
    if (inList(extension, AddWordConvertibleExtensions))
        converted = ConvertWordFile(route, src);
    if (inList(extension, AddExcelConvertibleExtensions))
        converted = ConvertExcelFile(route, src);
    if (inList(extension, AddPowerpointConvertibleExtensions))
        converted = ConvertPowerpointFile(route, src);
    // An application whose process a bound ended (or that died) is of no use to the next
    // document: that one creates it again.
    DropEndedApplications(route);
    return converted;
}

void BatchEngine::QuitApplications() {
    using win::automation::Call;
    using win::automation::DispatchPtr;
    // Each is dropped even when its Quit fails, and the next is still quit. A failing Quit
    // is no failure of the batch: the documents are done by now and the error state keeps
    // what they reported.
    auto quit = [](DispatchPtr& app, bool withoutSaving) {
        if (!app) {
            return;
        }
        DispatchPtr held = std::move(app);
        app = nullptr;
        try {
            if (withoutSaving) {
                Call(held, "Quit", {std::int16_t{0}}); // 0: close without saving
            } else {
                Call(held, "Quit");
            }
        } catch (...) {
        }
    };
    // Only Word's Quit takes an argument; Excel's and PowerPoint's take none.
    quit(host_.WordApp(), true);
    quit(host_.ExcelApp(), false);
    quit(host_.PowerpointApp(), false);
}

void BatchEngine::Refuse(const ErrorReport& report) {
    if (host_.Errors().Record(report)) {
        win::MessageBox(host_.Errors().text(), host_.Text().ErrorTitleBox,
                        win::MB_OK | report.icon);
    }
}

void BatchEngine::ReportFailure(const std::exception_ptr& failure) {
    PendingError error;
    try {
        std::rethrow_exception(failure);
    } catch (...) {
        error.RecordCurrentException();
    }
    Refuse(errors::Unknown(host_.Text(), error.Number(), error.Description()));
}

} // namespace zintor
