#pragma once

// One batch of a converter object, from BatchStarted to BatchTerminated: the backup of the
// printer settings file, the checks that may refuse the list as a whole, the file loop, and
// what is put back at the end however the batch ends.

#include <exception>
#include <set>
#include <string>

namespace zintor {

class BatchHost;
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
    // False when the list is refused as a whole (the error state says why, as ErrGestion asks).
    bool CheckList();
    // The lock, the preparation, the loop over the files and the release of the Office
    // applications and the lock.
    void ConvertFiles();
    void Prepare();
    void ConvertAll();
    // True when the loop goes on with the next file.
    bool ConvertOne(std::size_t position, std::string& firstDst);
    bool RunRoute(const std::string& src);
    void QuitApplications();
    void Refuse(const ErrorReport& report);
    void ReportFailure(const std::exception_ptr& failure);

    BatchHost& host_;
    bool restoreEMail_ = false;
    bool restoreAutolaunch_ = false;
    // Something of this batch went to the printer.
    bool printedInBatch_ = false;
    // The PDFs this batch made or makes, lower-cased, one document each (not merged).
    std::set<std::string> destinations_;
};

} // namespace zintor
