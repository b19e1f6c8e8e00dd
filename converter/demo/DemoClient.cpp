/*
 * Drives the conversion server through automation. RunDemo creates the server, subscribes to its
 * events, sets language, error mode and quality, and leaves out files the server does not take. It
 * then runs one merged conversion or a batch, and pumps messages until the batch ends, the server
 * goes away or the timeout passes. BatchReport turns the begin and end events into one line per
 * file, with the page count read by pdfinfo. The exit code is 0 when all converted, 1 on any file
 * or server error, 2 when the server fails or cannot be created, and 3 on timeout.
 */
#include "DemoClient.h"

#include "automation/Automation.h"
#include "automation/ServerEndWatch.h"
#include "files/Files.h"
#include "interface/ZintorLib.h"
#include "msgloop/MessageLoop.h"

#include <QProcess>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <vector>

namespace zintor::demo {
namespace automation = win::automation;
using automation::Call;
using automation::Get;
using automation::Put;
using Clock = std::chrono::steady_clock;

namespace {

std::optional<automation::DispatchPtr> createServer() {
    try {
        // On failure this returns nullopt after printing the ComError's description; both callers
        // turn that into exit code 2.
        return automation::CreateObject(ids::kProgId, cZintorConverterInterface());
    } catch (const win::ComError& e) {
        std::cerr << "Cannot create " << ids::kProgId << ": " << e.description() << '\n';
        return std::nullopt;
    }
}

// The PDF's page count as pdfinfo reads it, -1 when it is no readable PDF.
int pageCount(const std::string& hostPath) {
    QProcess pdfinfo;
    pdfinfo.start("pdfinfo", {QString::fromStdString(hostPath)});
    // A pdfinfo run that does not finish within 30 s, or that exits non-zero, counts as no
    // readable PDF.
    if (!pdfinfo.waitForFinished(30000) || pdfinfo.exitCode() != 0)
        return -1;
    const std::string info = pdfinfo.readAllStandardOutput().toStdString();
    const auto at = info.find("Pages:");
    // 6 is the length of "Pages:"; atoi skips the blanks that follow it, so "Pages:     3" gives
    // 3.
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// Why the server does not take a file (its IsValidFile is false).
std::string whyNotTaken(const std::string& file) {
    const auto host = win::HostPath(file);
    std::error_code error;
    // The name, read as a host path, is an existing file, but the server reads the backslash as a
    // folder separator and so cannot reach it.
    if (file.find('\\') != std::string::npos && std::filesystem::is_regular_file(file, error))
        return "its name holds a \"\\\", which a Windows path cannot name";
    if (!host || !std::filesystem::exists(*host, error))
        return "no such file";
    // The file exists, so the server must refuse it for its kind, its attributes or its extension.
    return "not a document the server converts (a folder, a hidden file or another type)";
}

std::string seconds(Clock::duration elapsed) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", std::chrono::duration<double>(elapsed).count());
    return text;
}

// What the batch's events tell about each file, printed as each one ends.
class BatchReport {
public:
    // Holds the server so that ErrLibelle is read at the moment a failure is reported.
    explicit BatchReport(automation::DispatchPtr server) : server_(std::move(server)) {}

    void begin(const std::string& src) { started_[src] = Clock::now(); }

    void end(const std::string& src, const std::string& dst, bool ok) {
        // Entries are keyed by source path, so two entries with one source share one line, one
        // start time and one count.
        auto& file = files_[src];
        if (file.reported)
            return; // the end-of-file events that follow a failure
        file.reported = true;
        const std::string took = seconds(Clock::now() - started_[src]);
        if (!ok) {
            ++failures_;
            std::cout << "  " << src << ": FAILED after " << took << ": "
                      << Get(server_, members::ErrLibelle).toString() << '\n';
            return;
        }
        const auto host = win::HostPath(dst);
        // A file the server reports as converted still counts as a failure when pdfinfo cannot
        // read its output.
        const int pages = host ? pageCount(host->string()) : -1;
        std::cout << "  " << src << " -> " << dst << ": ";
        if (pages >= 0)
            std::cout << pages << (pages == 1 ? " page, " : " pages, ");
        else
            std::cout << "not a readable PDF, ";
        std::cout << took;
        if (host && host->string() != dst)
            std::cout << " (" << host->string() << ")";
        std::cout << '\n';
        if (pages < 0)
            ++failures_;
    }

    int failures() const { return failures_; }
    // Counts the distinct sources that ended, minus the failures among them.
    int converted() const { return static_cast<int>(files_.size()) - failures_; }

private:
    struct File {
        bool reported = false;
    };
    automation::DispatchPtr server_;
    std::map<std::string, Clock::time_point> started_;
    std::map<std::string, File> files_;
    int failures_ = 0;
};

} // namespace

int ReportInstalled() {
    win::EnsureMessageLoop();
    auto server = createServer();
    if (!server)
        return 2;
    try {
        // Exits 0 when the server reports FullInstalled and 1 when it does not; a ComError while
        // reading it gives 2.
        const bool installed = Get(*server, "FullInstalled").toBool();
        std::cout << "FullInstalled: " << (installed ? "yes" : "no") << '\n';
        return installed ? 0 : 1;
    } catch (const win::ComError& e) {
        std::cerr << "The server failed: " << e.description() << '\n';
        return 2;
    }
}

int RunDemo(const DemoOptions& options) {
    win::EnsureMessageLoop();
    auto created = createServer();
    if (!created)
        return 2;
    automation::DispatchPtr server = *created;

    bool ended = false;
    BatchReport report(server);
    auto sink = automation::EventSink::create(cZintorConverterEvents());
    // The handlers capture report and ended by reference, and the wait loop below reads ended.
    sink->on(events::BeginConvertion,
             [&report](std::string src, std::string) { report.begin(src); })
        .on(events::EndConvertion,
            [&report](std::string src, std::string dst, bool ok) { report.end(src, dst, ok); })
        .on(events::BatchTerminated, [&ended] { ended = true; });

    try {
        // Advise comes before any Put or Call, so no event of the batch is missed; the cookie is
        // kept for Unadvise.
        win::DWORD cookie = server->connectionPoint()->Advise(sink);
        Put(server, members::Language, options.language);
        // Under AppMsgBox the server fills its error properties without showing its own box, so
        // the error is read and printed here.
        Put(server, members::ErrGestion, ZintorConverterErrorGestion::AppMsgBox);
        // Quality is passed as a 16-bit integer, the type that QualitySettings::SetQuality takes.
        Put(server, members::Quality, static_cast<std::int16_t>(options.quality));
        std::cout << "Converting " << options.files.size()
                  << (options.files.size() == 1 ? " document" : " documents")
                  << " through ZintorLib (FullInstalled: "
                  << (Get(server, members::FullInstalled).toBool() ? "yes" : "no") << ")\n";

        // The server refuses a whole batch for one file it does not take, without naming it:
        // such files are named here and left out.
        std::vector<std::string> taken;
        for (const auto& file : options.files) {
            // Each file is checked on its own, so a refused file is named and dropped instead of
            // failing the whole batch.
            if (Call(server, members::IsValidFile, {file}).toBool())
                taken.push_back(file);
            else
                std::cout << "  " << file << ": left out: " << whyNotTaken(file) << '\n';
        }
        const auto leftOut = static_cast<int>(options.files.size() - taken.size());
        // With nothing taken no batch runs, so ended is set to skip the wait; leftOut is then
        // above 0 and the result is 1.
        if (taken.empty()) {
            ended = true;
        } else if (options.merge) {
            auto files = automation::Collection::fromStrings(taken);
            Call(server, members::ConvertListOfFile,
                 {automation::Variant(files), automation::Named("dst", options.mergedDestination)});
        } else {
            // The list is cleared first so that no earlier entry joins this batch.
            Call(server, members::ClearListOfFile);
            for (const auto& file : taken)
                Call(server, members::AddFile, {file});
            Call(server, members::StartBatch);
        }

        // A server that died would never end the batch: the bus tells when it has gone.
        bool serverGone = false;
        // The watch starts after the batch call; its callback only sets a flag, which the loop
        // reads.
        automation::ServerEndWatch serverEnd(server, [&] { serverGone = true; });
        const auto deadline = Clock::now() + options.timeout;
        while (!ended && !serverGone && Clock::now() < deadline)
            win::WaitMessage(std::chrono::milliseconds(100));
        // If the batch ended, its results are reported even when the server has also gone.
        if (!ended && serverGone) {
            std::cerr << "The conversion server has ended before its batch did (it was "
                         "stopped or it crashed); the documents not reported above were "
                         "not converted\n";
            return 2;
        }
        if (!ended) {
            std::cerr << "The batch did not end within " << options.timeout.count() << " s\n";
            return 3;
        }

        // A non-zero ErrType makes the result 1 even when every file converted.
        auto errType = Get(server, members::ErrType).toLong();
        std::cout << report.converted() << " of " << options.files.size() << " converted";
        if (errType != 0)
            std::cout << "; the server reports error " << errType << " ("
                      << Get(server, members::ErrNumber).toLong()
                      << "): " << Get(server, members::ErrLibelle).toString();
        std::cout << '\n';
        server->connectionPoint()->Unadvise(cookie);
        // With 3 files taken, 2 reported fine and no failures, converted is 2, not 3, so a file
        // without an end event makes the result 1.
        const bool all = leftOut == 0 && report.failures() == 0 &&
                         report.converted() == static_cast<int>(taken.size());
        return (all && errType == 0) ? 0 : 1;
    } catch (const win::ComError& e) {
        // A ComError from any property or call stops the run with exit code 2.
        std::cerr << "The server failed: " << e.description() << '\n';
        return 2;
    }
}

} // namespace zintor::demo
