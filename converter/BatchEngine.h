#pragma once

// One batch of a converter object, from BatchStarted to BatchTerminated: the checks that may
// refuse the list as a whole, the file loop, and what is put back at the end however the
// batch ends.

namespace zintor {

class cZintorConverter;
struct ErrorReport;

class BatchEngine {
public:
    explicit BatchEngine(cZintorConverter& converter) : c_(converter) {}
    void Run();

private:
    // False when the list is refused as a whole (the error state says why, as ErrGestion asks).
    bool CheckList();
    // The preparation, the loop over the files and the release of the Office applications
    // and the lock. Not yet built: it comes with the printer settings and the Office routes.
    void ConvertFiles();
    void Refuse(const ErrorReport& report);

    cZintorConverter& c_;
};

} // namespace zintor
