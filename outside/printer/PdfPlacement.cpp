#include "printer/PdfPlacement.h"

#include "files/Files.h"
#include "printer/ChildProcess.h"

#include <unistd.h>

namespace zq::printer {

namespace {

namespace fs = std::filesystem;

constexpr std::chrono::minutes kAppendLimit{2};

bool appendPages(const fs::path& previous, const fs::path& pdf, const fs::path& out,
                 std::string* error) {
    auto qpdf = findProgram("qpdf");
    if (!qpdf) {
        *error = "qpdf was not found";
        return false;
    }
    ChildOptions options;
    options.killOnTimeout = true;
    // qpdf exits 3 for warnings it recovered from; its output is still whole then.
    auto result = runAndWait({qpdf->string(), "--warning-exit-0", "--empty", "--pages",
                              previous.string(), pdf.string(), "--", out.string()},
                             options, kAppendLimit);
    if (!result.started) {
        *error = "qpdf could not be started";
        return false;
    }
    if (!result.finished || result.exitCode != 0) {
        *error = "qpdf failed (exit code " + std::to_string(result.exitCode) + ")";
        return false;
    }
    return true;
}

} // namespace

bool placePdf(const fs::path& pdf, const fs::path& destination,
              const std::optional<fs::path>& previous, std::string* error) {
    std::error_code ec;
    fs::create_directories(destination.parent_path(), ec);
    fs::path temp = win::TemporaryBeside(destination, std::to_string(getpid()) + ".part");
    bool written = false;
    if (previous) {
        written = appendPages(*previous, pdf, temp, error);
    } else {
        written = fs::copy_file(pdf, temp, fs::copy_options::overwrite_existing, ec);
        if (!written)
            *error = "cannot write " + temp.string() + ": " + ec.message();
    }
    if (written) {
        fs::rename(temp, destination, ec);
        if (!ec)
            return true;
        *error =
            "cannot rename " + temp.string() + " to " + destination.string() + ": " + ec.message();
    }
    fs::remove(temp, ec);
    return false;
}

} // namespace zq::printer
