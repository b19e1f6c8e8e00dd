#include "printer/PrintJob.h"

#include "files/Files.h"
#include "printer/ChildProcess.h"
#include "printer/ConverterCommand.h"
#include "printer/Destination.h"
#include "printer/PdfPlacement.h"
#include "printer/PortConfiguration.h"
#include "printer/PostProcessing.h"
#include "printer/PreviousPdf.h"
#include "printer/PrinterSettings.h"
#include "printer/ProductLayout.h"
#include "printer/ProductLog.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace zq::printer {

namespace {

namespace fs = std::filesystem;

// Ghostscript takes well under a second for a page; this only stops a converter that hangs.
constexpr std::chrono::minutes kConverterLimit{5};

// A folder of the job's own for its spooled data and the converter's output; removed at
// the end of the job.
class JobFolder {
public:
    JobFolder() {
        std::error_code ec;
        fs::path temp = fs::temp_directory_path(ec);
        std::string pattern = ((ec ? fs::path("/tmp") : temp) / "zq-printjob-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~JobFolder() {
        std::error_code ec;
        if (!path_.empty())
            fs::remove_all(path_, ec);
    }
    JobFolder(const JobFolder&) = delete;
    JobFolder& operator=(const JobFolder&) = delete;
    bool valid() const { return !path_.empty(); }
    fs::path file(const char* name) const { return path_ / name; }

private:
    fs::path path_;
};

bool spool(int inputFd, const fs::path& to) {
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    char buffer[65536];
    for (;;) {
        ssize_t got = read(inputFd, buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        out.write(buffer, got);
    }
    return static_cast<bool>(out);
}

bool looksLikePdf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    char head[5] = {};
    in.read(head, 5);
    return in && std::string_view(head, 5) == "%PDF-";
}

// What the converter said about its failure: Ghostscript's "Error:" line when there is one,
// and its last line.
std::string converterSummary(const fs::path& file) {
    std::ifstream in(file);
    std::string error, last;
    for (std::string line; std::getline(in, line);) {
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        if (error.empty() && line.find("Error:") != std::string::npos)
            error = line;
        last = line;
    }
    if (error.empty() || error == last)
        return last;
    return error + " | " + last;
}

class Job {
public:
    Job(const JobRequest& request, const ProductLayout& layout, const ProductLog& log)
        : request_(request), layout_(layout), log_(log) {}

    int run(int inputFd) {
        auto settings = readPrinterSettings(layout_.settingsFile());
        if (!settings) {
            note("cannot read the settings file " + layout_.settingsFile() +
                 "; the defaults are used");
            settings = PrinterSettings{};
            settings->conversionParameters = kDefaultConversionParameters;
        }
        std::string destination = destinationFor(*settings, layout_, request_.document);
        std::optional<win::MachinePath> placed;
        if (!folder_.valid() || !spool(inputFd, folder_.file("job.spl")))
            note("cannot keep the job's data");
        else
            placed = convertAndPlace(*settings, destination);
        // Whatever became of this job, the next one to combine appends to its destination,
        // never to the PDF of some job before it.
        writePreviousPdf(layout_, destination);
        if (!placed) {
            // The command is for a finished PDF; a server waiting for this job sees it leave
            // the printer without its end reported.
            if (!settings->processPdf.empty())
                note("no PDF was made, so ProcessPDF is not run");
            return 1;
        }
        const std::string pdf = placed->host().string();
        if (settings->autolaunch)
            startViewer("xdg-open", {pdf}, "Autolaunch " + destination, log_);
        if (settings->email)
            startViewer("xdg-email", {"--attach", pdf}, "Email " + destination, log_);
        if (!settings->processPdf.empty())
            runProcessPdf(settings->processPdf, log_, folder_.file("processpdf.log"));
        return 0;
    }

private:
    void note(const std::string& text) const {
        log_.write("Job " + request_.jobId + " \"" + request_.document + "\" on " + request_.port +
                   ": " + text);
    }

    // The destination the PDF reached, or nothing.
    std::optional<win::MachinePath> convertAndPlace(const PrinterSettings& settings,
                                                    const std::string& destination) {
        auto port = readPortConfiguration(request_.port);
        if (!port) {
            note("the port has no configuration");
            return std::nullopt;
        }
        fs::path converted = folder_.file("job.pdf");
        if (!convert(*port, settings, converted))
            return std::nullopt;
        if (port->output == 0) {
            note("done; the converter placed its own output");
            return std::nullopt;
        }
        std::optional<win::MachinePath> placed;
        try {
            placed.emplace(destination);
        } catch (const win::UnmappedPath& unmapped) {
            note("the destination " + std::string(unmapped.what()));
            return std::nullopt;
        }
        std::optional<fs::path> previous;
        if (settings.combineDocuments)
            previous = previousPdf(placed->host());
        std::string error;
        if (!placePdf(converted, placed->host(), previous, &error)) {
            note("the PDF did not reach " + destination + ": " + error);
            return std::nullopt;
        }
        note(std::string(previous ? "appended to " : "written to ") + destination);
        return placed;
    }

    // The PDF to append to: the previous job's, when that job made this job's destination.
    // Any other PDF belongs to other documents and is left alone.
    std::optional<fs::path> previousPdf(const fs::path& destination) const {
        auto windowsPath = readPreviousPdf(layout_);
        if (!windowsPath)
            return std::nullopt;
        auto previous = win::MachinePath::find(*windowsPath);
        if (!previous || previous->host().lexically_normal() != destination.lexically_normal()) {
            note("the previous job made " + windowsPath.value_or("") +
                 ", not this job's destination; a new PDF is started");
            return std::nullopt;
        }
        // A link in its place is nobody's PDF of this job.
        std::error_code ec;
        if (!fs::is_regular_file(fs::symlink_status(previous->host(), ec))) {
            note("the previous PDF " + *windowsPath + " is gone; a new PDF is started");
            return std::nullopt;
        }
        return previous->host();
    }

    bool convert(const PortConfiguration& port, const PrinterSettings& settings,
                 const fs::path& converted) {
        auto argv =
            converterCommand(port, settings.conversionParameters, win::WindowsPath(converted));
        auto program = resolveProgram(port.command);
        if (!program) {
            note("the converter " + port.command + " is missing");
            return false;
        }
        argv[0] = program->string();
        ChildOptions options;
        options.input = folder_.file("job.spl");
        options.output = folder_.file("converter.log");
        options.killOnTimeout = true;
        auto result = runAndWait(argv, options, kConverterLimit);
        if (!result.started) {
            note("the converter " + port.command + " cannot be started");
            return false;
        }
        if (!result.finished) {
            note("the converter did not finish in time");
            return false;
        }
        std::string output = converterSummary(options.output);
        if (result.exitCode != 0) {
            note("the converter failed (exit code " + std::to_string(result.exitCode) + ")" +
                 (output.empty() ? "" : ": " + output));
            return false;
        }
        if (port.output != 0 && !looksLikePdf(converted)) {
            note("the converter wrote no PDF" + (output.empty() ? "" : ": " + output));
            return false;
        }
        return true;
    }

    const JobRequest& request_;
    const ProductLayout& layout_;
    const ProductLog& log_;
    JobFolder folder_;
};

} // namespace

int runPrintJob(const JobRequest& request, int inputFd) {
    ProductLayout layout = ProductLayout::fromRegistry();
    ProductLog log(layout.logFile());
    return Job(request, layout, log).run(inputFd);
}

} // namespace zq::printer
