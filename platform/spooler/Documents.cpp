#include "registry/Registry.h"
#include "spooler/PrintQueue.h"
#include "spooler/PrinterHandles.h"
#include "spooler/SpoolFolder.h"
#include "spooler/Spooler.h"
#include "spooler/SpoolerState.h"
#include "system/ServiceProcess.h"

#include <algorithm>
#include <optional>
#include <thread>

namespace win {
using namespace spooler_detail;

namespace {

constexpr DWORD ERROR_SPL_NO_STARTDOC = 3003;

// Queues the job and wakes the spooler's process; the job file is written first, so that a
// process just ending still sees it.
bool submit(DWORD id, std::string_view printer, std::string_view document, std::string_view data) {
    if (!queueJob(id, printer, document, data)) {
        fail(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    wakeSpooler();
    return true;
}

} // namespace

DWORD StartDocPrinter(HANDLE hPrinter, DWORD Level, const DOC_INFO_1* docInfo) {
    const DWORD previous = GetLastError();
    auto state = handleState(hPrinter);
    if (!state)
        return fail(ERROR_INVALID_HANDLE);
    if (!reachable(nullptr))
        return 0;
    if (Level != 1)
        return fail(ERROR_INVALID_LEVEL);
    if (!docInfo || state->inDocument)
        return fail(ERROR_INVALID_PARAMETER);
    state->inDocument = true;
    state->jobId = nextJobId();
    state->documentName = docInfo->pDocName;
    state->data.clear();
    if (state->jobId == 0 || !updateHandle(hPrinter, *state))
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    succeed(previous);
    return state->jobId;
}

BOOL StartPagePrinter(HANDLE hPrinter) {
    auto state = handleState(hPrinter);
    if (!state)
        return fail(ERROR_INVALID_HANDLE);
    return state->inDocument ? TRUE : fail(ERROR_SPL_NO_STARTDOC);
}

BOOL EndPagePrinter(HANDLE hPrinter) {
    return StartPagePrinter(hPrinter);
}

BOOL WritePrinter(HANDLE hPrinter, const void* pBuf, DWORD cbBuf, DWORD* pcWritten) {
    if (pcWritten)
        *pcWritten = 0;
    auto state = handleState(hPrinter);
    if (!state)
        return fail(ERROR_INVALID_HANDLE);
    if (!appendData(hPrinter, pBuf, pBuf ? cbBuf : 0))
        return fail(ERROR_SPL_NO_STARTDOC);
    if (pcWritten)
        *pcWritten = pBuf ? cbBuf : 0;
    return TRUE;
}

BOOL EndDocPrinter(HANDLE hPrinter) {
    const DWORD previous = GetLastError();
    auto state = handleState(hPrinter);
    if (!state)
        return fail(ERROR_INVALID_HANDLE);
    if (!state->inDocument)
        return fail(ERROR_SPL_NO_STARTDOC);
    PrinterHandle ended = *state;
    ended.inDocument = false;
    ended.data.clear();
    updateHandle(hPrinter, ended);
    if (!reachable(nullptr) ||
        !submit(state->jobId, state->printer, state->documentName, state->data))
        return FALSE;
    return succeed(previous);
}

BOOL AbortPrinter(HANDLE hPrinter) {
    auto state = handleState(hPrinter);
    if (!state)
        return fail(ERROR_INVALID_HANDLE);
    if (!state->inDocument)
        return fail(ERROR_SPL_NO_STARTDOC);
    state->inDocument = false;
    state->data.clear();
    updateHandle(hPrinter, *state);
    return TRUE;
}

namespace {

// The printer of a call on its jobs, once the handle and the service are checked; nothing
// with the last error set otherwise.
std::optional<PrinterHandle> jobsPrinter(HANDLE hPrinter) {
    auto state = handleState(hPrinter);
    if (!state) {
        fail(ERROR_INVALID_HANDLE);
        return std::nullopt;
    }
    if (!reachable(nullptr))
        return std::nullopt;
    return state;
}

// Its jobs, queued or printing, in the order they print.
std::vector<QueuedJob> jobsOf(const std::string& printer) {
    std::vector<QueuedJob> jobs = queuedJobs(spoolFolder());
    std::erase_if(jobs,
                  [&](const QueuedJob& job) { return !equalsIgnoringCase(job.printer, printer); });
    return jobs;
}

} // namespace

BOOL EnumJobs(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level,
              std::vector<JOB_INFO_1>* jobs) {
    const DWORD previous = GetLastError();
    auto state = jobsPrinter(hPrinter);
    if (!state)
        return FALSE;
    if (Level != 1)
        return fail(ERROR_INVALID_LEVEL);
    if (!jobs)
        return fail(ERROR_INVALID_PARAMETER);
    jobs->clear();
    const std::vector<QueuedJob> queue = jobsOf(state->printer);
    for (std::size_t i = FirstJob; i < queue.size() && jobs->size() < NoJobs; ++i) {
        JOB_INFO_1 info;
        info.JobId = queue[i].id;
        info.pPrinterName = state->printer;
        info.pDocument = queue[i].document;
        info.Position = static_cast<DWORD>(i + 1);
        jobs->push_back(std::move(info));
    }
    return succeed(previous);
}

BOOL SetJob(HANDLE hPrinter, DWORD JobId, DWORD Level, const void*, DWORD Command) {
    const DWORD previous = GetLastError();
    auto state = jobsPrinter(hPrinter);
    if (!state)
        return FALSE;
    if (Level != 0 || (Command != JOB_CONTROL_DELETE && Command != JOB_CONTROL_CANCEL))
        return fail(ERROR_INVALID_PARAMETER);
    const auto queue = jobsOf(state->printer);
    if (std::none_of(queue.begin(), queue.end(),
                     [&](const QueuedJob& job) { return job.id == JobId; }))
        return fail(ERROR_INVALID_PARAMETER);
    // The spooler's process alone starts jobs: it takes the job out before it could start it,
    // or stops it where it runs.
    tellSpooler("delete\n" + std::to_string(JobId));
    return succeed(previous);
}

namespace spooler {

DWORD PrintJob(std::string_view printer, std::string_view documentName, std::string_view data) {
    const DWORD previous = GetLastError();
    if (!reachable(nullptr))
        return 0;
    if (printer.empty() || printer.find('\\') != std::string_view::npos ||
        !registry::keyExists(HKEY_LOCAL_MACHINE, printerKey(printer)))
        return fail(ERROR_INVALID_PRINTER_NAME);
    DWORD id = queueNewJob(printer, documentName, data);
    if (id == 0)
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    wakeSpooler();
    succeed(previous);
    return id;
}

bool WaitForPrinterQueueEmpty(std::string_view printer, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    auto folder = spoolFolder();
    while (true) {
        bool pending = false;
        for (const auto& job : queuedJobs(folder))
            if (printer.empty() || equalsIgnoringCase(job.printer, printer))
                pending = true;
        if (!pending)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool EndSpoolerProcess(std::chrono::milliseconds timeout) {
    if (!host::serviceProcessAlive(kServiceName))
        return true;
    postRequest("exit\n");
    return host::waitServiceProcessEnd(kServiceName, static_cast<int>(timeout.count()));
}

} // namespace spooler
} // namespace win
