#pragma once

// The spool folder of the machine ("spool"), where queued jobs wait for the spooler's
// process and where requests to it are left. A job is one file "job-<id>.spl": a header of
// lines "printer=", "document=" (with %, CR and LF written as %25, %0D, %0A), an empty line,
// then the job's data. It is written beside and renamed into place, so the spooler's process
// never sees half a job; identifiers grow across all processes of the machine, and the order
// of the identifiers is the order of the jobs.

#include "machine/WinTypes.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win::spooler_detail {

std::filesystem::path spoolFolder();

DWORD nextJobId();
bool queueJob(DWORD id, std::string_view printer, std::string_view document, std::string_view data);
// Takes the next identifier and queues the job under it in one step; 0 on failure.
DWORD queueNewJob(std::string_view printer, std::string_view document, std::string_view data);

struct QueuedJob {
    DWORD id = 0;
    std::string printer;
    std::string document;
    std::filesystem::path file;
    std::uint64_t dataOffset = 0;
};

// The jobs of the folder, oldest first.
std::vector<QueuedJob> queuedJobs(const std::filesystem::path& folder);

struct Request {
    std::filesystem::path file;
    std::string text;
};

std::filesystem::path postRequest(const std::string& text);
bool waitRequestDone(const std::filesystem::path& file, int timeoutMs);
std::vector<Request> pendingRequests(const std::filesystem::path& folder);

} // namespace win::spooler_detail
