#pragma once

// One batch of a converter object, from BatchStarted to BatchTerminated: the backup of the
// printer settings file, the checks that may refuse the list as a whole, the file loop, and
// what is put back at the end however the batch ends.

#include "files/MachinePath.h"

#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace zintor {

class BatchHost;
class MachineBatchLock;
struct ErrorReport;

class BatchEngine {
public:
    explicit BatchEngine(BatchHost& host) : host_(host) {}
    // A step that fails with an error of its own (a registry or INI-file component call, a
    // list changed under the batch) ends the batch there: the Office applications are quit,
    // the lock released, the settings file restored, the failure stored as an Unknown error
    // (as ErrGestion asks) and BatchTerminated raised; then the failure goes on to the caller.
    void Run();

private:
    // What the product cannot make of a PDF's name, so that the document is not printed.
    enum class OutputRefusal { None, Name, NotFullPath };

    // A Cancel since the batch began (an object keeps the Cancel of an earlier batch, which
    // only stops its batches after their first file), or the server asked to end.
    bool Stopped() const;
    // Waits for the batch of another server of the machine to end, within its bound; false
    // when it did not (the error state says so, as ErrGestion asks) or the batch was stopped.
    bool TakeMachineLock(MachineBatchLock& lock);
    // False when the list is refused as a whole (the error state says why, as ErrGestion asks).
    bool CheckList();
    // The lock, the preparation, the loop over the files and the release of the Office
    // applications and the lock.
    void ConvertFiles();
    void Prepare();
    void ConvertAll();
    struct FileJob;
    // Names the PDF, prints the document and raises its events; true when the loop goes on
    // with the next file.
    bool ConvertOne(std::size_t position, std::string& firstDst);
    // Before the last file: the options a merged batch held back for its end.
    void PutBackHeldOptions();
    // The document and the PDF it goes to, written into the settings unless it is appended.
    // An entry after the first of a merged batch goes to `firstDst`.
    FileJob NameOutput(std::size_t position, const std::string& firstDst);
    // Whether the product can put the PDF at `pdf`, the path the naming step gave; a name whose
    // extension is ".pdf" but for case goes to the product as the full path.
    OutputRefusal CheckOutput(const std::string& pdf);
    // Prints the document when the product can be given the PDF's name.
    void PrintNamed(FileJob& job);
    // The end of the document's conversion, into the merged PDF or into a PDF of its own.
    void ReportMerged(const FileJob& job, const std::string& firstDst);
    void ReportOwnPdf(const FileJob& job);
    // The entry's document as the check of the list found it; an entry changed since (which a
    // client must not do) as it names one now.
    std::optional<win::MachinePath> DocumentAt(std::size_t position, const std::string& src) const;
    // Lets others read the PDF made now as far as they may read its documents.
    void SharePdf();
    // Writes the job's values and runs its route; false when the document failed.
    bool PrintDocument(const std::string& src);
    bool RunRoute(const std::string& src);
    void QuitApplications();
    void Refuse(const ErrorReport& report);
    void ReportFailure(const std::exception_ptr& failure);

    BatchHost& host_;
    bool cancelledBefore_ = false;
    bool restoreEMail_ = false;
    bool restoreAutolaunch_ = false;
    // A job of this merged batch made its PDF: only then is a job appended to it.
    bool mergedMade_ = false;
    // The verdict of the last naming step, which the documents that go on into the merged
    // PDF share.
    OutputRefusal outputRefusal_ = OutputRefusal::None;
    // The PDFs this batch made or makes, one document each (not merged).
    std::vector<win::MachinePath> destinations_;
    // The documents of the list, as its check found them.
    std::vector<win::MachinePath> documents_;
    // The PDF the jobs print to now (nothing on no drive), and the documents printed into it
    // so far.
    std::optional<win::MachinePath> pdf_;
    std::vector<std::optional<win::MachinePath>> pdfSources_;
};

} // namespace zintor
