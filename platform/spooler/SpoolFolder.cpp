#include "spooler/SpoolFolder.h"

#include "files/Files.h"
#include "machine/Machine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace win::spooler_detail {
namespace fs = std::filesystem;
namespace {

std::string escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '%')
            out += "%25";
        else if (c == '\n')
            out += "%0A";
        else if (c == '\r')
            out += "%0D";
        else
            out += c;
    }
    return out;
}

std::string unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            std::string code(text.substr(i + 1, 2));
            if (code == "25" || code == "0A" || code == "0D") {
                out += code == "25" ? '%' : (code == "0A" ? '\n' : '\r');
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// A name no other writer uses at the same time.
std::string uniqueSuffix() {
    static std::atomic<unsigned> counter{0};
    return std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" +
           std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
}

// A job holds a document's pages: only its owner reads it.
bool writeAtomically(const fs::path& target, std::string_view content) {
    fs::path temp;
    int fd = CreateFileBeside(target, 0600, &temp);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < content.size()) {
        ssize_t n = write(fd, content.data() + done, content.size() - done);
        if (n <= 0) {
            close(fd);
            unlink(temp.c_str());
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    close(fd);
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    return true;
}

std::optional<QueuedJob> readJob(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    QueuedJob job;
    job.file = file;
    std::string name = file.filename().string(); // job-<id>.spl
    job.id = static_cast<DWORD>(std::strtoul(name.c_str() + 4, nullptr, 10));
    std::string line;
    std::uint64_t offset = 0;
    while (std::getline(in, line)) {
        offset += line.size() + 1;
        if (line.empty()) {
            job.dataOffset = offset;
            return job;
        }
        if (line.rfind("printer=", 0) == 0)
            job.printer = unescape(line.substr(8));
        else if (line.rfind("document=", 0) == 0)
            job.document = unescape(line.substr(9));
    }
    return std::nullopt;
}

} // namespace

fs::path spoolFolder() {
    auto folder = machine::stateFile("spool");
    std::error_code ec;
    fs::create_directories(folder, ec);
    return folder;
}

namespace {

// The machine-wide job counter, locked while the caller works under it.
class JobCounter {
public:
    JobCounter() {
        auto counter = spoolFolder() / "next-job-id";
        fd_ = open(counter.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ >= 0)
            flock(fd_, LOCK_EX);
    }
    ~JobCounter() {
        if (fd_ >= 0) {
            flock(fd_, LOCK_UN);
            close(fd_);
        }
    }
    JobCounter(const JobCounter&) = delete;
    JobCounter& operator=(const JobCounter&) = delete;

    // The next identifier, 0 when the counter cannot be read.
    DWORD take() {
        if (fd_ < 0)
            return 0;
        char buffer[32] = {};
        ssize_t n = pread(fd_, buffer, sizeof buffer - 1, 0);
        DWORD id = n > 0 ? static_cast<DWORD>(std::strtoul(buffer, nullptr, 10)) : 0;
        id = id == 0 || id >= 99999999u ? 1 : id;
        std::string next = std::to_string(id + 1);
        if (ftruncate(fd_, 0) == 0) [[maybe_unused]]
            auto w = pwrite(fd_, next.data(), next.size(), 0);
        return id;
    }

private:
    int fd_ = -1;
};

} // namespace

DWORD nextJobId() {
    return JobCounter().take();
}

bool queueJob(DWORD id, std::string_view printer, std::string_view document,
              std::string_view data) {
    char name[32];
    std::snprintf(name, sizeof name, "job-%08u.spl", static_cast<unsigned>(id));
    std::string content = "printer=" + escape(printer) + "\ndocument=" + escape(document) + "\n\n";
    content.append(data);
    return writeAtomically(spoolFolder() / name, content);
}

DWORD queueNewJob(std::string_view printer, std::string_view document, std::string_view data) {
    // The job is in the folder before the next identifier is handed out, so the spooler never
    // sees a later job of another process before this one.
    JobCounter counter;
    DWORD id = counter.take();
    if (id == 0 || !queueJob(id, printer, document, data))
        return 0;
    return id;
}

std::vector<QueuedJob> queuedJobs(const fs::path& folder) {
    std::vector<QueuedJob> jobs;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("job-", 0) != 0 || entry.path().extension() != ".spl")
            continue;
        if (auto job = readJob(entry.path()))
            jobs.push_back(std::move(*job));
    }
    std::sort(jobs.begin(), jobs.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return jobs;
}

fs::path postRequest(const std::string& text) {
    auto file = spoolFolder() / ("request-" + uniqueSuffix());
    writeAtomically(file, text);
    return file;
}

bool waitRequestDone(const fs::path& file, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::error_code ec;
    while (fs::exists(file, ec)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            fs::remove(file, ec);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::vector<Request> pendingRequests(const fs::path& folder) {
    std::vector<Request> requests;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().filename().string().rfind("request-", 0) != 0)
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        requests.push_back({entry.path(), text});
    }
    return requests;
}

} // namespace win::spooler_detail
