#pragma once

// One headless office process with a profile folder of its own, reached over a pipe by UNO:
// it starts at the first call that needs it, loads documents hidden and read-only (an
// interaction handler refuses passwords, so a protected document fails at once), exports
// them to PDF, and is ended by Terminate or the destructor. Not thread-safe: one owner.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace zq::office {

class OfficeError : public std::runtime_error {
public:
    enum class Kind {
        CannotStart,     // the office process did not start or did not answer
        Gone,            // the office process ended under our feet
        PasswordRefused, // the document asked for a password
        LoadFailed,      // the document could not be loaded
        Failed           // any other failure of a call
    };
    OfficeError(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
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

    // `profile` is created when missing and removed when the process ends.
    explicit OfficeProcess(std::filesystem::path profile);
    ~OfficeProcess();
    OfficeProcess(const OfficeProcess&) = delete;
    OfficeProcess& operator=(const OfficeProcess&) = delete;

    // Starts the process when it is not running; OfficeError CannotStart.
    void Start();
    bool Running() const;
    // The process's id while it runs, else -1.
    long ProcessId() const;

    // Loads the file hidden and read-only.
    DocumentId Load(const std::filesystem::path& file);
    // The whole document as PDF bytes, through the export filter named (writer_pdf_Export,
    // impress_pdf_Export, ...).
    std::string ExportPdf(DocumentId document, const std::string& filter);
    // One sheet of a spreadsheet (index from 0) as PDF bytes.
    std::string ExportSheetPdf(DocumentId document, int sheet);

    int SheetCount(DocumentId document);
    SheetFacts Sheet(DocumentId document, int sheet);

    void Close(DocumentId document);
    void CloseAll();
    // Closes every document and ends the process (killed when it does not end in time).
    void Terminate();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace zq::office
