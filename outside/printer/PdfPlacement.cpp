#include "printer/PdfPlacement.h"

#include "files/Files.h"
#include "printer/ChildProcess.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace zq::printer {

namespace {

namespace fs = std::filesystem;

constexpr std::chrono::minutes kAppendLimit{2};
// Only its owner reads a PDF at first: the conversion server shares it as its document is.
constexpr unsigned kPdfMode = 0600;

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

bool copyInto(const fs::path& from, int out) {
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const bool copied = win::CopyContent(in, out);
    const int error = errno;
    close(in);
    errno = error;
    return copied;
}

} // namespace

bool placePdf(const fs::path& pdf, const fs::path& destination,
              const std::optional<fs::path>& previous, std::string* error) {
    std::error_code ec;
    fs::create_directories(destination.parent_path(), ec);
    // qpdf writes beside the converter's output, in the job's own folder; only a file of our
    // own making goes beside the destination.
    fs::path whole = pdf;
    if (previous) {
        whole = pdf.parent_path() / "combined.pdf";
        if (!appendPages(*previous, pdf, whole, error))
            return false;
    }
    fs::path temp;
    const int out = win::CreateFileBeside(destination, kPdfMode, &temp, "part");
    if (out < 0) {
        *error = "cannot make a file beside " + destination.string() + ": " + std::strerror(errno);
        return false;
    }
    const bool copied = copyInto(whole, out);
    int failure = errno;
    if (!win::CloseFileBeside(out, copied, &failure)) {
        *error = "cannot write " + temp.string() + ": " + std::strerror(failure);
    } else if (rename(temp.c_str(), destination.c_str()) == 0) {
        return true;
    } else {
        *error = "cannot rename " + temp.string() + " to " + destination.string() + ": " +
                 std::strerror(errno);
    }
    unlink(temp.c_str());
    return false;
}

} // namespace zq::printer
