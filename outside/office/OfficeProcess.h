#pragma once

// One headless office process with a profile folder of its own, reached over a pipe by UNO.
// It starts at the first call that needs it, in a process group of its own that dies with
// this process, and serves whatever application objects share it. Documents are loaded
// hidden and read-only, without macros, links or anything fetched from the network; a
// password or a repair the loader asks for is refused, so such a document fails at once.
// Every call is bounded by the call timeout: past it the office is killed, the call fails
// with TimedOut, and the next call starts a fresh office. Starting has a bound of its own,
// the larger of the call timeout and 60 s, past which it fails with CannotStart ("LibreOffice
// did not start within N s"). Not thread-safe: one owner thread.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/types.h>

namespace zq::office {

class OfficeError : public std::runtime_error {
public:
    enum class Kind {
        CannotStart,     // the office process did not start or did not answer
        Gone,            // the office process ended under our feet
        TimedOut,        // the office did not answer in time and was stopped
        PasswordRefused, // the document asked for a password
        Damaged,         // the file could not be read as a document
        Failed           // any other failure of a call
    };
    OfficeError(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// What a loaded document is, by the office module that holds it.
enum class DocumentKind { Text, Web, Spreadsheet, Presentation, Drawing, Other };

// How to read a file: the import filter and its options; no filter: found from the file.
struct LoadRequest {
    std::string filter;
    std::string filterOptions;
};

// The value of a spreadsheet cell as the stand-ins need it.
struct CellValue {
    enum class Kind { Empty, Number, Text } kind = Kind::Empty;
    double number = 0;
    std::string text;
};

struct SheetFacts {
    std::string name;
    std::int32_t usedCells = 0; // the cells of the used area (1 on an empty sheet)
    CellValue firstCell;        // the top left cell of the used area
    std::int32_t charts = 0;    // embedded charts
};

class OfficeProcess {
public:
    using DocumentId = int;
    using Timeout = std::function<std::chrono::milliseconds()>;

    // `profile` is created when missing and removed when the process ends. `callTimeout` is
    // asked at each call (120 s when empty). `client` is the process this office serves: when
    // it ends, so does the office (0: this process).
    explicit OfficeProcess(std::filesystem::path profile, Timeout callTimeout = {},
                           pid_t client = 0);
    ~OfficeProcess();
    OfficeProcess(const OfficeProcess&) = delete;
    OfficeProcess& operator=(const OfficeProcess&) = delete;

    // Starts the process when it is not running, within the start bound; OfficeError
    // CannotStart.
    void Start();
    bool Running() const;
    // The process's id while it runs, else -1.
    long ProcessId() const;

    // The import filter the office would read the file with; Damaged when there is none.
    std::string DetectFilter(const std::filesystem::path& file);
    DocumentId Load(const std::filesystem::path& file, const LoadRequest& request = {});
    DocumentKind Kind(DocumentId document) const;
    // The whole document as PDF bytes, through the export filter of its kind.
    std::string ExportPdf(DocumentId document);
    // One sheet of a spreadsheet (index from 0) as PDF bytes.
    std::string ExportSheetPdf(DocumentId document, int sheet);

    int SheetCount(DocumentId document);
    SheetFacts Sheet(DocumentId document, int sheet);

    // Nothing when the document is not open (a restarted office has forgotten them all).
    void Close(DocumentId document);
    void CloseAll();
    // Closes every document and ends the process (killed when it does not end in time).
    void Terminate();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace zq::office
