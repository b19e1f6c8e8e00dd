#include "office/ExcelApplication.h"

#include "automation/Collection.h"
#include "machine/AsciiCase.h"
#include "office/DocumentOpening.h"
#include "office/RegionalSettings.h"
#include "office/TextImport.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace zq::office {

using namespace win::automation;

namespace {

// Excel's "Application-defined or object-defined error".
constexpr std::int32_t kExcelFailed = 1004;

const TypeInfo& applicationType() {
    static const TypeInfo type = TypeInfo::Builder("Excel", "_Application")
                                     .property("Visible", 1, VarType::Bool)
                                     .propertyGet("Workbooks", 2, VarType::Object)
                                     .propertyGet("ActiveWorkbook", 3, VarType::Object)
                                     .property("ActivePrinter", 4, VarType::String)
                                     .method("Quit", 5, VarType::Empty)
                                     .build();
    return type;
}

const TypeInfo& workbooksType() {
    static const TypeInfo type =
        TypeInfo::Builder("Excel", "Workbooks")
            .method(
                "Open", 1, VarType::Object,
                {arg("Filename", VarType::String), optionalArg("UpdateLinks", VarType::Variant),
                 optionalArg("ReadOnly", VarType::Variant), optionalArg("Format", VarType::Variant),
                 optionalArg("Password", VarType::Variant),
                 optionalArg("WriteResPassword", VarType::Variant),
                 optionalArg("IgnoreReadOnlyRecommended", VarType::Variant),
                 optionalArg("Origin", VarType::Variant),
                 optionalArg("Delimiter", VarType::Variant),
                 optionalArg("Editable", VarType::Variant), optionalArg("Notify", VarType::Variant),
                 optionalArg("Converter", VarType::Variant),
                 optionalArg("AddToMru", VarType::Variant)})
            .propertyGet("Count", 2, VarType::Long)
            .build();
    return type;
}

const TypeInfo& workbookType() {
    static const TypeInfo type = TypeInfo::Builder("Excel", "_Workbook")
                                     .propertyGet("Name", 1, VarType::String)
                                     .propertyGet("Sheets", 2, VarType::Object)
                                     .method("Close", 3, VarType::Empty,
                                             {optionalArg("SaveChanges", VarType::Variant),
                                              optionalArg("Filename", VarType::Variant),
                                              optionalArg("RouteWorkbook", VarType::Variant)})
                                     .build();
    return type;
}

const TypeInfo& sheetsType() {
    static const TypeInfo type =
        TypeInfo::Builder("Excel", "Sheets")
            .propertyGet("Count", 1, VarType::Long)
            .method("Item", 2, VarType::Object, {arg("Index", VarType::Variant)})
            .build();
    return type;
}

const TypeInfo& sheetType() {
    static const TypeInfo type =
        TypeInfo::Builder("Excel", "_Worksheet")
            .propertyGet("Name", 1, VarType::String)
            .method("PrintOut", 2, VarType::Empty,
                    {optionalArg("From", VarType::Variant), optionalArg("To", VarType::Variant),
                     optionalArg("Copies", VarType::Variant),
                     optionalArg("Preview", VarType::Variant),
                     optionalArg("ActivePrinter", VarType::Variant),
                     optionalArg("PrintToFile", VarType::Variant),
                     optionalArg("Collate", VarType::Variant),
                     optionalArg("PrToFileName", VarType::Variant),
                     optionalArg("IgnorePrintAreas", VarType::Variant)})
            .propertyGet("UsedRange", 3, VarType::Object)
            .method("ChartObjects", 4, VarType::Object, {optionalArg("Index", VarType::Variant)})
            .build();
    return type;
}

const TypeInfo& rangeType() {
    static const TypeInfo type =
        TypeInfo::Builder("Excel", "Range")
            .propertyGet("Count", 1, VarType::Long)
            .method("Cells", 2, VarType::Variant,
                    {arg("RowIndex", VarType::Long), arg("ColumnIndex", VarType::Long)})
            .build();
    return type;
}

const TypeInfo& chartObjectsType() {
    static const TypeInfo type =
        TypeInfo::Builder("Excel", "ChartObjects").propertyGet("Count", 1, VarType::Long).build();
    return type;
}

struct OpenWorkbook {
    int handle; // this opening's own: objects of an earlier opening of the file stay closed
    OfficeProcess::DocumentId id;
    std::string name;
    std::filesystem::path file;
    std::string filterOptions;
};

// A workbook closed but kept loaded, for the route opens each workbook twice in a row (once
// to see whether it is empty, once to print it): the same unchanged file opens again at once.
struct ParkedWorkbook {
    OfficeProcess::DocumentId id;
    std::filesystem::path file;
    std::uintmax_t size;
    std::filesystem::file_time_type modified;
    std::string filterOptions;
};

struct ExcelSession : OfficeSession {
    bool visible = false;
    std::string activePrinter;
    std::vector<OpenWorkbook> workbooks; // the last one is the active workbook
    std::optional<ParkedWorkbook> parked;
    int nextHandle = 1;

    bool isOpen(int handle) const {
        for (const auto& workbook : workbooks) {
            if (workbook.handle == handle)
                return true;
        }
        return false;
    }
    // A workbook that has been closed is an object Excel no longer knows.
    void checkOpen(int handle) const {
        check();
        if (!isOpen(handle))
            raise(kExcelFailed, "Application-defined or object-defined error");
    }

    OpenWorkbook open(const std::filesystem::path& file, const LoadRequest& request) {
        std::error_code error;
        const auto size = std::filesystem::file_size(file, error);
        const auto modified = std::filesystem::last_write_time(file, error);
        OfficeProcess::DocumentId id = 0;
        if (parked && parked->file == file && parked->size == size &&
            parked->modified == modified && parked->filterOptions == request.filterOptions) {
            id = parked->id;
        } else {
            unpark();
            id = OfficeSession::open(file, request);
        }
        parked.reset();
        return {nextHandle++, id, file.filename().string(), file, request.filterOptions};
    }
    void close(const OpenWorkbook& workbook) {
        std::erase_if(workbooks,
                      [&](const OpenWorkbook& w) { return w.handle == workbook.handle; });
        unpark();
        std::error_code error;
        const auto size = std::filesystem::file_size(workbook.file, error);
        const auto modified = std::filesystem::last_write_time(workbook.file, error);
        if (error) {
            OfficeSession::close(workbook.id);
            return;
        }
        parked = ParkedWorkbook{workbook.id, workbook.file, size, modified, workbook.filterOptions};
    }
    void unpark() {
        if (parked) {
            const auto id = parked->id;
            parked.reset();
            OfficeSession::close(id);
        }
    }
};

using SessionPtr = std::shared_ptr<ExcelSession>;

class ExcelRange : public DispatchObject {
public:
    explicit ExcelRange(SheetFacts facts) : DispatchObject(rangeType()), facts_(std::move(facts)) {
        onGet("Count", [this] { return facts_.usedCells; });
        // Only the first cell is known: the others read as empty.
        onMethod("Cells", [this](std::int32_t row, std::int32_t column) -> Variant {
            if (row != 1 || column != 1)
                return Variant();
            switch (facts_.firstCell.kind) {
            case CellValue::Kind::Number:
                return Variant(facts_.firstCell.number);
            case CellValue::Kind::Text:
                return Variant(facts_.firstCell.text);
            default:
                return Variant();
            }
        });
    }

private:
    SheetFacts facts_;
};

class ExcelChartObjects : public DispatchObject {
public:
    explicit ExcelChartObjects(std::int32_t count) : DispatchObject(chartObjectsType()) {
        onGet("Count", [count] { return count; });
    }
};

class ExcelSheet : public DispatchObject {
public:
    ExcelSheet(SessionPtr session, OpenWorkbook workbook, int index)
        : DispatchObject(sheetType()), session_(std::move(session)), workbook_(std::move(workbook)),
          index_(index) {
        onGet("Name", [this] { return facts().name; });
        onMethod("PrintOut", [this](Variant, Variant, Variant, Variant, Variant printer, Variant,
                                    Variant, Variant, Variant) { PrintOut(printer); });
        onGet("UsedRange", [this] { return DispatchPtr(std::make_shared<ExcelRange>(facts())); });
        onMethod("ChartObjects", [this](Variant) {
            return DispatchPtr(std::make_shared<ExcelChartObjects>(facts().charts));
        });
    }

private:
    SheetFacts facts() {
        session_->checkOpen(workbook_.handle);
        try {
            return session_->office->Sheet(workbook_.id, index_);
        } catch (const OfficeError& e) {
            raise(e, kExcelFailed);
        }
    }

    void PrintOut(const Variant& printer) {
        session_->checkOpen(workbook_.handle);
        const std::string target =
            printer.isMissing() ? session_->activePrinter : printer.toString();
        std::string pdf;
        try {
            pdf = session_->office->ExportSheetPdf(workbook_.id, index_);
        } catch (const OfficeError& e) {
            raise(e, kExcelFailed);
        }
        PrintPdf("Excel", ApplicationError(kExcelFailed), target, workbook_.name, pdf);
    }

    SessionPtr session_;
    OpenWorkbook workbook_;
    int index_; // from 0
};

class ExcelSheets : public DispatchObject {
public:
    ExcelSheets(SessionPtr session, OpenWorkbook workbook)
        : DispatchObject(sheetsType()), session_(std::move(session)),
          workbook_(std::move(workbook)) {
        onGet("Count", [this] { return count(); });
        onMethod("Item", [this](Variant index) { return Item(index); });
    }

private:
    std::int32_t count() {
        session_->checkOpen(workbook_.handle);
        try {
            return session_->office->SheetCount(workbook_.id);
        } catch (const OfficeError& e) {
            raise(e, kExcelFailed);
        }
    }

    DispatchPtr Item(const Variant& index) {
        const std::int32_t sheets = count();
        int found = -1;
        if (index.type() == VarType::String) {
            try {
                for (int i = 0; i < sheets && found < 0; ++i) {
                    if (session_->office->Sheet(workbook_.id, i).name == index.toString())
                        found = i;
                }
            } catch (const OfficeError& e) {
                raise(e, kExcelFailed);
            }
        } else {
            const std::int32_t position = index.toLong();
            found = position >= 1 && position <= sheets ? position - 1 : -1;
        }
        if (found < 0)
            throw win::ComError(CTL_E_SUBSCRIPT_OUT_OF_RANGE, "Subscript out of range");
        return std::make_shared<ExcelSheet>(session_, workbook_, found);
    }

    SessionPtr session_;
    OpenWorkbook workbook_;
};

class ExcelWorkbook : public DispatchObject {
public:
    ExcelWorkbook(SessionPtr session, OpenWorkbook workbook)
        : DispatchObject(workbookType()), session_(std::move(session)),
          workbook_(std::move(workbook)) {
        onGet("Name", [this] {
            session_->checkOpen(workbook_.handle);
            return workbook_.name;
        });
        onGet("Sheets", [this] {
            session_->checkOpen(workbook_.handle);
            return DispatchPtr(std::make_shared<ExcelSheets>(session_, workbook_));
        });
        // Read-only stand-in: nothing is ever saved.
        onMethod("Close", [this](Variant, Variant, Variant) { Close(); });
    }

private:
    void Close() {
        session_->checkOpen(workbook_.handle);
        try {
            session_->close(workbook_);
        } catch (const OfficeError& e) {
            raise(e, kExcelFailed);
        }
    }

    SessionPtr session_;
    OpenWorkbook workbook_;
};

class ExcelWorkbooks : public DispatchObject {
public:
    explicit ExcelWorkbooks(SessionPtr session)
        : DispatchObject(workbooksType()), session_(std::move(session)) {
        onMethod("Open", [this](std::string file, Variant, Variant, Variant, Variant, Variant,
                                Variant, Variant, Variant, Variant, Variant, Variant,
                                Variant) { return Open(file); });
        onGet("Count", [this] {
            session_->check();
            return static_cast<std::int32_t>(session_->workbooks.size());
        });
    }

private:
    DispatchPtr Open(const std::string& file) {
        session_->check();
        const auto host = ExistingDocument(file, "'" + file + "' could not be found.").host();
        const std::string name = host.filename().string();
        const OpenFailures failures{
            ApplicationError(kExcelFailed),
            "The password you supplied is not correct: '" + name +
                "' is protected by a password and Excel cannot open it.",
            ApplicationError(kExcelFailed),
            "Excel cannot open '" + name +
                "': the file is damaged or truncated, or is not a workbook Excel can read.",
            ApplicationError(kExcelFailed),
            "Excel cannot open '" + name + "'"};
        std::optional<OpenWorkbook> workbook;
        OpenDocumentOfKind(
            *session_, [&] { return workbook.emplace(session_->open(host, requestFor(host))).id; },
            {DocumentKind::Spreadsheet}, failures);
        session_->workbooks.push_back(*workbook);
        return std::make_shared<ExcelWorkbook>(session_, *workbook);
    }

    // A CSV file is text, read as Excel reads it: fields split at the user's list separator,
    // numbers as the user's locale writes them.
    static LoadRequest requestFor(const std::filesystem::path& file) {
        if (!win::equalsIgnoringCase(file.extension().string(), ".csv"))
            return {};
        const UserLocale locale = CurrentUserLocale();
        const char separator = locale.listSeparator.size() == 1 ? locale.listSeparator[0] : ',';
        const FileHead head = ReadFileHead(file);
        return {kCsvFilter,
                CsvOptions(head.bytes, head.complete, separator, locale.lcid, AnsiCodePage())};
    }

    SessionPtr session_;
};

class ExcelApplication : public OfficeApplicationObject<ExcelSession> {
public:
    ExcelApplication() : OfficeApplicationObject(applicationType()) {
        onSessionProperty("Visible", &ExcelSession::visible);
        onGet("Workbooks", [this] {
            session_->check();
            return DispatchPtr(std::make_shared<ExcelWorkbooks>(session_));
        });
        // Nothing when no workbook is open, as Excel gives.
        onGet("ActiveWorkbook", [this] {
            session_->check();
            if (session_->workbooks.empty())
                return DispatchPtr();
            return DispatchPtr(
                std::make_shared<ExcelWorkbook>(session_, session_->workbooks.back()));
        });
        onSessionProperty("ActivePrinter", &ExcelSession::activePrinter);
        onMethod("Quit", [this] {
            session_->check();
            session_->workbooks.clear();
            session_->end();
        });
    }
};

} // namespace

DispatchPtr CreateExcelApplication() {
    return std::make_shared<ExcelApplication>();
}

} // namespace zq::office
