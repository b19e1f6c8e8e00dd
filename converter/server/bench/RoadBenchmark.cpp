// The conversion road against LibreOffice's own converter, on the same documents, in one run
// (scripts/bench-road.sh runs it on a private bus): one `soffice --convert-to pdf` call over
// every file, one soffice call per file, and a batch of the server through the whole chain
// (ZintorLib, the Office stand-ins, the spooler, the port monitor, Ghostscript, the
// end-process program), with the server's one-second pause after each file taken out. Then
// the stages of one document, and the peak memory of each run: the sum over the processes
// of this run's machine, sampled every 20 ms, as resident size and as proportional share.
// Not a test: it prints figures and judges nothing.

#include "automation/Automation.h"
#include "files/Files.h"
#include "interface/ZintorLib.h"
#include "machine/SelfExecutable.h"
#include "msgloop/MessageLoop.h"
#include "office/OfficeProcess.h"
#include "office/OfficeProfile.h"
#include "office/TextImport.h"
#include "printer/ProductLayout.h"
#include "printer/testing/PrinterInstallation.h"
#include "registry/Registry.h"
#include "spooler/PrintQueue.h"
#include "system/HostProcess.h"
#include "testsupport/MachineProcesses.h"
#include "testsupport/ReadAll.h"
#include "testsupport/TestMachine.h"

#include <QProcess>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace win::automation;
namespace members = zintor::members;
namespace events = zintor::events;
using Clock = std::chrono::steady_clock;
using zq::test::readAll;

namespace {

constexpr const char* kServerKey = "Software\\Quenlow\\DLLs\\ZintorLib";
constexpr const char* kSoffice = "/usr/bin/soffice";
constexpr const char* kGhostscript = "/usr/bin/gs";
// The server's fixed pause after each file.
constexpr auto kPause = 1s;
// The machine is shared: each timing is the fastest of a few runs.
constexpr int kRuns = 3;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// A "Name:   123 kB" line of a /proc file, in kB.
long kilobytes(const std::string& text, const std::string& name) {
    const auto at = text.find(name);
    return at == std::string::npos ? 0 : std::atol(text.c_str() + at + name.size());
}

std::string programOf(pid_t pid) {
    std::string line = readAll(fs::path("/proc") / std::to_string(pid) / "cmdline");
    line = line.substr(0, line.find('\0'));
    return fs::path(line).filename().string();
}

// Processes of this machine, the bus aside.
std::vector<pid_t> machineProcesses(const fs::path& machine) {
    auto found = zq::test::MachineProcesses(machine);
    std::erase_if(found, [](pid_t pid) { return programOf(pid) == "dbus-daemon"; });
    return found;
}

struct Peak {
    long rssKb = 0;
    long pssKb = 0;
    std::map<std::string, long> rssByProgram; // the largest at any one time, per program
};

// Samples the machine's processes while it lives.
class MemorySampler {
public:
    explicit MemorySampler(fs::path machine) : machine_(std::move(machine)) {
        thread_ = std::thread([this] {
            while (!stop_) {
                sample();
                std::this_thread::sleep_for(20ms);
            }
        });
    }
    ~MemorySampler() { finish(); }
    Peak finish() {
        if (thread_.joinable()) {
            stop_ = true;
            thread_.join();
        }
        std::lock_guard lock(mutex_);
        return peak_;
    }

private:
    void sample() {
        long rss = 0;
        long pss = 0;
        std::map<std::string, long> byProgram;
        for (const pid_t pid : machineProcesses(machine_)) {
            const fs::path proc = fs::path("/proc") / std::to_string(pid);
            const long processRss = kilobytes(readAll(proc / "status"), "VmRSS:");
            rss += processRss;
            pss += kilobytes(readAll(proc / "smaps_rollup"), "Pss:");
            byProgram[programOf(pid)] += processRss;
        }
        std::lock_guard lock(mutex_);
        peak_.rssKb = std::max(peak_.rssKb, rss);
        peak_.pssKb = std::max(peak_.pssKb, pss);
        for (const auto& [program, kb] : byProgram) {
            peak_.rssByProgram[program] = std::max(peak_.rssByProgram[program], kb);
        }
    }

    fs::path machine_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    Peak peak_;
    std::thread thread_;
};

void printPeak(const Peak& peak) {
    std::printf("    peak memory: %ld MB resident, %ld MB proportional (", peak.rssKb / 1024,
                peak.pssKb / 1024);
    const char* separator = "";
    for (const auto& [program, kb] : peak.rssByProgram) {
        std::printf("%s%s %ld MB", separator, program.c_str(), kb / 1024);
        separator = ", ";
    }
    std::printf(")\n");
}

// `run` gives the time a run took.
template <class Run> Clock::duration fastestOf(Run&& run) {
    Clock::duration fastest = Clock::duration::max();
    for (int i = 0; i < kRuns; ++i) {
        fastest = std::min(fastest, run());
    }
    return fastest;
}

// How the stand-ins read the file: CSV and plain text with their import options, the rest
// as the office finds it.
zq::office::LoadRequest requestFor(zq::office::OfficeProcess& office, const fs::path& file) {
    const std::string bytes = readAll(file);
    const bool complete = true;
    if (file.extension() == ".csv") {
        return {zq::office::kCsvFilter, zq::office::CsvOptions(bytes, complete, ',', 0x0409, 1252)};
    }
    zq::office::LoadRequest request{office.DetectFilter(file), {}};
    if (request.filter == "Text") {
        request = {
            zq::office::kPlainTextFilter,
            zq::office::PlainTextOptions(zq::office::DetectTextEncoding(bytes, complete), 1252)};
    }
    return request;
}

// What LibreOffice does for the road, every document loaded and exported as the stand-ins
// do it (a workbook sheet by sheet), on a warm office.
Clock::duration officeWork(zq::office::OfficeProcess& office, const std::vector<fs::path>& files) {
    Clock::duration total{};
    for (const auto& file : files) {
        const auto started = Clock::now();
        try {
            const auto id = office.Load(file, requestFor(office, file));
            if (office.Kind(id) == zq::office::DocumentKind::Spreadsheet) {
                for (int sheet = 0; sheet < office.SheetCount(id); ++sheet) {
                    office.ExportSheetPdf(id, sheet);
                }
            } else {
                office.ExportPdf(id);
            }
            office.Close(id);
        } catch (const zq::office::OfficeError&) {
            // A document that cannot be read costs what it cost to find out.
        }
        total += Clock::now() - started;
    }
    return total;
}

// The print jobs the product has logged so far.
int productJobs() {
    const auto log = win::HostPath(zq::printer::ProductLayout::fromRegistry().logFile());
    std::istringstream lines(log ? readAll(*log) : std::string());
    int jobs = 0;
    for (std::string line; std::getline(lines, line);) {
        jobs += line.find(" Job ") != std::string::npos &&
                (line.find(": written to ") != std::string::npos ||
                 line.find(": appended to ") != std::string::npos);
    }
    return jobs;
}

bool run(const std::vector<std::string>& argv, const fs::path& log) {
    win::host::SpawnRequest request;
    request.argv = argv;
    request.outputFile = log;
    const pid_t pid = win::host::spawn(request);
    return pid > 0 && win::host::waitChild(pid, -1) == 0;
}

std::vector<std::string> soffice(const fs::path& profile, const fs::path& out) {
    return {kSoffice,       "-env:UserInstallation=file://" + profile.string(),
            "--headless",   "--norestore",
            "--convert-to", "pdf",
            "--outdir",     out.string()};
}

// Reads "EndConvert" and the destination between polls, for the stages of one document.
struct StageClock {
    Clock::time_point begun, endConvertFalse, jobFolder, pdfPlaced, endConvertTrue, ended;
};

class Road {
public:
    explicit Road(fs::path jobs) : jobs_(std::move(jobs)) {
        converter_ = CreateObject(zintor::ids::kProgId, zintor::cZintorConverterInterface());
        auto sink = EventSink::create(zintor::cZintorConverterEvents());
        sink->on(events::BeginConvertion, [this](std::string src, std::string) {
            // The clock follows the document begun last.
            clock_ = {};
            clock_.begun = now();
            begun_[src] = clock_.begun;
        });
        sink->on(events::FileConverted, [this](std::string src, std::string) {
            perFile_.emplace_back(src, now() - begun_[src]);
        });
        sink->on(events::EndConvertion, [this](std::string src, std::string, bool ok) {
            clock_.ended = now();
            if (!ok) {
                failed_.push_back(src + ": " + Get(converter_, members::ErrLibelle).toString());
            }
        });
        sink->on(events::BatchTerminated, [this] { terminated_ = true; });
        cookie_ = converter_->connectionPoint()->Advise(sink);
        Put(converter_, members::ErrGestion, zintor::AppMsgBox);
    }
    ~Road() { converter_->connectionPoint()->Unadvise(cookie_); }

    // The batch's time from StartBatch to BatchTerminated, the pauses taken out.
    Clock::duration batch(const std::vector<std::string>& files, const std::string& watched = {}) {
        Call(converter_, members::ClearListOfFile);
        for (const auto& file : files) {
            Call(converter_, members::AddFile, {file});
        }
        terminated_ = false;
        failed_.clear();
        perFile_.clear();
        clock_ = {};
        const auto started = now();
        Call(converter_, members::StartBatch);
        while (!terminated_) {
            if (watched.empty()) {
                win::WaitMessage(5ms);
            } else {
                watch(watched);
            }
        }
        return now() - started - kPause * files.size();
    }
    const std::vector<std::string>& failures() const { return failed_; }
    // Each document's time from BeginConvertion to FileConverted, in order.
    const std::vector<std::pair<std::string, Clock::duration>>& perFile() const { return perFile_; }
    const StageClock& stages() const { return clock_; }
    const DispatchPtr& converter() const { return converter_; }

private:
    static Clock::time_point now() { return Clock::now(); }

    // One poll of what shows a document's progress from outside the processes.
    void watch(const std::string& pdf) {
        win::PumpMessages();
        std::string endConvert;
        win::registry::readString(win::HKEY_CURRENT_USER, kServerKey, "EndConvert", &endConvert);
        const auto t = now();
        if (clock_.begun != Clock::time_point() && clock_.endConvertFalse == Clock::time_point() &&
            endConvert == "FALSE") {
            clock_.endConvertFalse = t;
        }
        if (clock_.endConvertFalse != Clock::time_point() &&
            clock_.jobFolder == Clock::time_point()) {
            std::error_code ignored;
            for (const auto& entry : fs::directory_iterator(jobs_, ignored)) {
                if (entry.path().filename().string().rfind("zq-printjob-", 0) == 0) {
                    clock_.jobFolder = t;
                }
            }
        }
        if (clock_.jobFolder != Clock::time_point() && clock_.pdfPlaced == Clock::time_point() &&
            fs::exists(pdf)) {
            clock_.pdfPlaced = t;
        }
        if (clock_.pdfPlaced != Clock::time_point() &&
            clock_.endConvertTrue == Clock::time_point() && endConvert == "TRUE") {
            clock_.endConvertTrue = t;
        }
    }

    fs::path jobs_;
    DispatchPtr converter_;
    win::DWORD cookie_ = 0;
    bool terminated_ = false;
    std::vector<std::string> failed_;
    std::map<std::string, Clock::time_point> begun_;
    std::vector<std::pair<std::string, Clock::duration>> perFile_;
    StageClock clock_;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: road_benchmark DOCUMENT...\n";
        return 2;
    }
    // Each figure as soon as it is known, also into a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    zq::test::TestMachine machine;
    const fs::path work = machine.path() / "bench";
    const fs::path jobs = machine.path() / "tmp";
    fs::create_directories(work / "docs");
    fs::create_directories(jobs);
    setenv("TMPDIR", jobs.c_str(), 1);
    // The bus it runs on looks for activation files there (scripts/bench-road.sh sets it).
    if (!std::getenv("XDG_DATA_HOME")) {
        const auto data = machine.path() / "xdg-data";
        fs::create_directories(data);
        setenv("XDG_DATA_HOME", data.c_str(), 1);
    }
    win::EnsureMessageLoop();

    // The documents as copies of the machine's own, named by their order so none shares
    // another's PDF.
    std::vector<fs::path> documents;
    for (int i = 1; i < argc; ++i) {
        const fs::path source = argv[i];
        const fs::path copy =
            work / "docs" / (std::to_string(i) + "-" + source.filename().string());
        fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
        documents.push_back(copy);
    }
    std::vector<std::string> paths;
    for (const auto& document : documents) {
        paths.push_back(document.string());
    }
    std::printf("%zu documents\n", documents.size());

    // LibreOffice alone, its profile made beforehand with the offices' own settings, so
    // that it too fetches nothing from the network (a web page's remote images).
    const fs::path profile = work / "soffice-profile";
    zq::office::PrepareProfile(profile);
    const fs::path log = work / "soffice.log";
    run({kSoffice, "-env:UserInstallation=file://" + profile.string(), "--headless",
         "--terminate_after_init"},
        log);
    Clock::duration oneCall{};
    {
        auto argvOne = soffice(profile, work / "one-call");
        argvOne.insert(argvOne.end(), paths.begin(), paths.end());
        MemorySampler sampler(machine.path());
        oneCall = fastestOf([&] {
            const auto started = Clock::now();
            run(argvOne, log);
            return Clock::now() - started;
        });
        std::printf("one soffice --convert-to pdf call: %.2f s (the fastest of %d)\n",
                    seconds(oneCall), kRuns);
        printPeak(sampler.finish());
    }
    {
        MemorySampler sampler(machine.path());
        const auto started = Clock::now();
        for (const auto& path : paths) {
            auto argvFile = soffice(profile, work / "per-file");
            argvFile.push_back(path);
            run(argvFile, log);
        }
        const auto took = Clock::now() - started;
        std::printf("one soffice call per file:         %.2f s\n", seconds(took));
        printPeak(sampler.finish());
    }

    // The road, with the printer installed as the setup program installs it.
    zq::printer::test::installProductAndPrinter();
    if (::testing::Test::HasFailure()) {
        std::cerr << "the printer could not be installed\n";
        return 1;
    }
    const fs::path bin = win::host::selfExecutable().parent_path();
    QProcess::execute(QString::fromStdString((bin / "ZintorLib").string()), {"--regserver"});
    QProcess::execute(QString::fromStdString((bin / "zq-office").string()), {"--regserver"});
    {
        Road road(jobs);
        // As soffice's profile above, the offices' profile is made before the timing (a
        // machine makes it once, at its first batch).
        const fs::path warmUp = work / "warm-up.rtf";
        std::ofstream(warmUp) << "{\\rtf1\\ansi Warm-up\\par}";
        road.batch({warmUp.string()});
        MemorySampler sampler(machine.path());
        const int jobsBefore = productJobs();
        const auto took = fastestOf([&] { return road.batch(paths); });
        std::printf("the road (one batch, pauses taken out): %.2f s (the fastest of %d), %.2f "
                    "times the one call\n",
                    seconds(took), kRuns, seconds(took) / seconds(oneCall));
        printPeak(sampler.finish());
        // Each print job starts a Ghostscript of the printer product's: what that start
        // alone costs, the road spends on top of LibreOffice's work.
        const int jobs = (productJobs() - jobsBefore) / kRuns;
        const auto gsStarted = Clock::now();
        run({kGhostscript, "-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite",
             "-sOutputFile=/dev/null", "-c", "quit"},
            log);
        const auto gsStart = Clock::now() - gsStarted;
        const double withoutStarts = seconds(took) - jobs * seconds(gsStart);
        std::printf("    %d print jobs, each with a Ghostscript whose start alone takes %.3f s: "
                    "%.2f s; the road without them: %.2f s, %.2f times the one call\n",
                    jobs, seconds(gsStart), jobs * seconds(gsStart), withoutStarts,
                    withoutStarts / seconds(oneCall));
        if (road.perFile().empty()) {
            std::printf("    the batch was refused: %s\n",
                        Get(road.converter(), members::ErrLibelle).toString().c_str());
        }
        for (const auto& failure : road.failures()) {
            std::printf("    failed: %s\n", failure.c_str());
        }
        std::map<std::string, std::pair<double, int>> byExtension;
        for (const auto& [file, time] : road.perFile()) {
            auto& entry = byExtension[fs::path(file).extension().string()];
            entry.first += seconds(time);
            ++entry.second;
        }
        std::printf("    per document, on average:");
        for (const auto& [extension, entry] : byExtension) {
            std::printf(" %s %.3f s", extension.c_str(), entry.first / entry.second);
        }
        std::printf("\n");

        // The stages of the first document, watched from outside; a copy of it goes first,
        // so that the office is warm for it (each batch starts its applications anew).
        const fs::path warm = work / "docs" / ("warm-" + documents.front().filename().string());
        fs::copy_file(documents.front(), warm, fs::copy_options::overwrite_existing);
        fs::path pdf = documents.front();
        pdf.replace_extension(".pdf");
        fs::remove(pdf);
        road.batch({warm.string(), paths.front()}, pdf.string());
        const StageClock& c = road.stages();
        std::printf("stages of %s through the road:\n", documents.front().filename().c_str());
        std::printf("    route start to the print job's start (open, export, spool): %.3f s\n",
                    seconds(c.jobFolder - c.endConvertFalse));
        std::printf("    the print job (Ghostscript, placing the PDF):              %.3f s\n",
                    seconds(c.pdfPlaced - c.jobFolder));
        std::printf("    end of job (end-process program, EndConvert):              %.3f s\n",
                    seconds(c.endConvertTrue - c.pdfPlaced));
        std::printf("    the server until EndConvertion:                            %.3f s\n",
                    seconds(c.ended - c.endConvertTrue));
    }

    // The same document's stages timed one by one: the stand-in's LibreOffice calls on a
    // warm office, then Ghostscript on the exported PDF with the product's parameters.
    {
        zq::office::OfficeProcess office(work / "stage-profile");
        officeWork(office, {documents.front()});
        const auto lo = fastestOf([&] { return officeWork(office, documents); });
        std::printf("LibreOffice's work in the road (each document loaded and exported as the "
                    "stand-ins do, warm): %.2f s, %.2f times the one call\n",
                    seconds(lo), seconds(lo) / seconds(oneCall));
        office.Close(office.Load(documents.front()));
        auto started = Clock::now();
        const auto id = office.Load(documents.front());
        const auto opened = Clock::now();
        const std::string pdf = office.ExportPdf(id);
        const auto exported = Clock::now();
        std::printf("    open (the stand-in's LibreOffice load):   %.3f s\n",
                    seconds(opened - started));
        std::printf("    export (its PDF export):                  %.3f s\n",
                    seconds(exported - opened));
        const fs::path in = work / "stage.pdf";
        std::ofstream(in, std::ios::binary) << pdf;
        win::host::SpawnRequest request;
        request.argv = {kGhostscript,
                        "-sDEVICE=pdfwrite",
                        "-q",
                        "-dPDFSETTINGS=/default",
                        "-dCompatibilityLevel=1.3",
                        "-dNOPAUSE",
                        "-dBATCH",
                        "-sOutputFile=" + (work / "stage-gs.pdf").string(),
                        "-c",
                        "save",
                        "pop",
                        "-f",
                        "-"};
        request.outputFile = log;
        const int input = ::open(in.c_str(), O_RDONLY | O_CLOEXEC);
        request.stdinFd = input;
        started = Clock::now();
        const pid_t pid = win::host::spawn(request);
        ::close(input);
        win::host::waitChild(pid, -1);
        std::printf("    Ghostscript alone on that PDF:            %.3f s\n",
                    seconds(Clock::now() - started));
    }
    // Nothing of the run outlives it: the servers end with their objects, then the spooler.
    const auto until = Clock::now() + 15s;
    auto servers = [&] {
        auto pids = machineProcesses(machine.path());
        std::erase_if(pids, [](pid_t pid) { return programOf(pid) == "zq-spoolsv"; });
        return pids;
    };
    while (!servers().empty() && Clock::now() < until) {
        win::WaitMessage(50ms);
    }
    win::spooler::EndSpoolerProcess(10s);
    for (const pid_t pid : machineProcesses(machine.path())) {
        std::fprintf(stderr, "still running at the end, killed: %s\n", programOf(pid).c_str());
        kill(pid, SIGKILL);
    }
    return 0;
}
