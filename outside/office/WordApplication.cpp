#include "office/WordApplication.h"

#include "files/Files.h"
#include "machine/AsciiCase.h"
#include "office/DocumentOpening.h"
#include "office/RegionalSettings.h"
#include "office/TextImport.h"

#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zq::office {

using namespace win::automation;

namespace {

constexpr std::int32_t kWordFileOccupied = 4605;
constexpr std::int32_t kWordCommandFailed = 4198;
constexpr std::int32_t kWordBadPassword = 5408;
constexpr std::int32_t kWordNoDocument = 4248;
constexpr std::int32_t kWordFileCorrupted = 5792;

// The office's import filters for a web page: a web document, or a text document on pages.
constexpr const char* kWebPageFilter = "HTML";
constexpr const char* kPagedWebPageFilter = "HTML (StarWriter)";

// Whether a web page holds a form, whose controls only a web document can take.
bool holdsForm(const std::filesystem::path& page) {
    std::ifstream in(page, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (win::asciiLower(line).find("<form") != std::string::npos)
            return true;
    }
    return false;
}

std::string notFoundText(const std::string& file) {
    return "This file could not be found.\r\n(" + file + ")";
}

// Word prints a web page on pages. The office's web layout (one page without end) never
// settles on some long pages and holds the office for ever; but a text document cannot take
// a form's controls in this office (it aborts), so a page with a form stays a web document.
std::string webPageFilter(const std::filesystem::path& page) {
    return holdsForm(page) ? kWebPageFilter : kPagedWebPageFilter;
}

const TypeInfo& applicationType() {
    static const TypeInfo type =
        TypeInfo::Builder("Word", "_Application")
            .property("Visible", 1, VarType::Bool)
            .propertyGet("Documents", 2, VarType::Object)
            .property("ActivePrinter", 3, VarType::String)
            .method(
                "PrintOut", 4, VarType::Empty,
                {optionalArg("Background", VarType::Variant),
                 optionalArg("Append", VarType::Variant), optionalArg("Range", VarType::Variant),
                 optionalArg("OutputFileName", VarType::Variant),
                 optionalArg("From", VarType::Variant), optionalArg("To", VarType::Variant),
                 optionalArg("Item", VarType::Variant), optionalArg("Copies", VarType::Variant),
                 optionalArg("Pages", VarType::Variant), optionalArg("PageType", VarType::Variant),
                 optionalArg("PrintToFile", VarType::Variant),
                 optionalArg("Collate", VarType::Variant),
                 optionalArg("FileName", VarType::Variant)})
            .method("Quit", 5, VarType::Empty,
                    {optionalArg("SaveChanges", VarType::Variant),
                     optionalArg("OriginalFormat", VarType::Variant),
                     optionalArg("RouteDocument", VarType::Variant)})
            .build();
    return type;
}

const TypeInfo& documentsType() {
    static const TypeInfo type =
        TypeInfo::Builder("Word", "Documents")
            .method("Open", 1, VarType::Empty,
                    {arg("FileName", VarType::String),
                     optionalArg("ConfirmConversions", VarType::Variant),
                     optionalArg("ReadOnly", VarType::Variant),
                     optionalArg("AddToRecentFiles", VarType::Variant),
                     optionalArg("PasswordDocument", VarType::Variant),
                     optionalArg("PasswordTemplate", VarType::Variant),
                     optionalArg("Revert", VarType::Variant),
                     optionalArg("WritePasswordDocument", VarType::Variant),
                     optionalArg("WritePasswordTemplate", VarType::Variant),
                     optionalArg("Format", VarType::Variant)})
            .method("Close", 2, VarType::Empty,
                    {optionalArg("SaveChanges", VarType::Variant),
                     optionalArg("OriginalFormat", VarType::Variant),
                     optionalArg("RouteDocument", VarType::Variant)})
            .propertyGet("Count", 3, VarType::Long)
            .propertyGet("Application", 4, VarType::Object)
            .build();
    return type;
}

struct OpenDocument {
    OfficeProcess::DocumentId id;
    std::string name;
    std::filesystem::path file;
};

struct WordSession : OfficeSession {
    bool visible = false;
    std::string activePrinter;
    std::vector<OpenDocument> documents; // the last one is the active document
    // The file of the last Open that failed, and how it failed.
    std::optional<std::pair<std::filesystem::path, win::ComError>> failedOpen;

    void closeAll() {
        documents.clear();
        closeDocuments();
    }

    const OpenDocument* find(const std::filesystem::path& file) const {
        for (auto it = documents.rbegin(); it != documents.rend(); ++it) {
            std::error_code error;
            if (it->file == file || std::filesystem::equivalent(it->file, file, error))
                return &*it;
        }
        return nullptr;
    }

    // Opens the file as Word does: missing, held, protected or damaged files fail with
    // Word's numbers, text that is not UTF-8 is read in the machine's code page.
    const OpenDocument& open(const win::MachinePath& document) {
        const std::string& file = document.windows();
        const std::filesystem::path& host = document.host();
        RequireFile(document, notFoundText(file));
        if (win::IsFileHeld(document)) {
            raise(kWordFileOccupied,
                  "The file is in use by another application or user.\r\n(" + file + ")");
        }
        const OpenFailures failures{
            ApplicationError(kWordBadPassword),
            "The password is incorrect. Word cannot open the password-protected document.\r\n(" +
                file + ")",
            ApplicationError(kWordFileCorrupted),
            "The file appears to be damaged or truncated, or is not a document Word can "
            "read. Word cannot open it.\r\n(" +
                file + ")",
            ApplicationError(kWordCommandFailed),
            "Word cannot open the document " + file};
        const auto id = OpenDocumentOfKind(
            *this, [&] { return OfficeSession::open(host, requestFor(host)); },
            {DocumentKind::Text, DocumentKind::Web}, failures);
        documents.push_back({id, host.filename().string(), host});
        return documents.back();
    }

    // The filter the office finds, but web pages as Word prints them and text as Word reads it.
    LoadRequest requestFor(const std::filesystem::path& host) {
        LoadRequest request;
        request.filter = office->DetectFilter(host);
        if (request.filter == kWebPageFilter)
            request.filter = webPageFilter(host);
        if (request.filter == "Text") {
            const FileHead head = ReadFileHead(host);
            const TextEncoding encoding = DetectTextEncoding(head.bytes, head.complete);
            // What the office takes for text when it recognises nothing else: a binary
            // document cut short is not text.
            if (encoding != TextEncoding::Utf16 && head.bytes.find('\0') != std::string::npos)
                throw OfficeError(OfficeError::Kind::Damaged, "binary data");
            request.filter = kPlainTextFilter;
            request.filterOptions = PlainTextOptions(encoding, AnsiCodePage());
        }
        return request;
    }
};

class WordDocuments : public DispatchObject {
public:
    WordDocuments(std::shared_ptr<WordSession> session, std::weak_ptr<DispatchObject> application)
        : DispatchObject(documentsType()), session_(std::move(session)),
          application_(std::move(application)) {
        onMethod("Open", [this](std::string file, Variant, Variant, Variant, Variant, Variant,
                                Variant, Variant, Variant, Variant) { Open(file); });
        onMethod("Close", [this](Variant, Variant, Variant) {
            session_->check();
            session_->closeAll();
        });
        onGet("Count", [this] {
            session_->check();
            return static_cast<std::int32_t>(session_->documents.size());
        });
        onGet("Application", [this] {
            session_->check();
            return DispatchPtr(application_.lock());
        });
    }

private:
    void Open(const std::string& file) {
        session_->check();
        session_->failedOpen.reset();
        const auto document = DocumentPath(file, notFoundText(file));
        try {
            session_->open(document);
        } catch (const win::ComError& e) {
            session_->failedOpen.emplace(document.host(), e);
            throw;
        }
    }

    std::shared_ptr<WordSession> session_;
    std::weak_ptr<DispatchObject> application_;
};

class WordApplication : public OfficeApplicationObject<WordSession> {
public:
    WordApplication() : OfficeApplicationObject(applicationType()) {
        // Headless: the flag is kept, nothing is shown.
        onSessionProperty("Visible", &WordSession::visible);
        onGet("Documents", [this] {
            session_->check();
            if (!documents_) {
                documents_ = std::make_shared<WordDocuments>(
                    session_, std::static_pointer_cast<DispatchObject>(shared_from_this()));
            }
            return DispatchPtr(documents_);
        });
        onSessionProperty("ActivePrinter", &WordSession::activePrinter);
        onMethod("PrintOut", [this](Variant, Variant, Variant, Variant, Variant, Variant, Variant,
                                    Variant, Variant, Variant, Variant, Variant,
                                    Variant fileName) { PrintOut(fileName); });
        onMethod("Quit", [this](Variant, Variant, Variant) {
            session_->check();
            session_->documents.clear();
            session_->end();
        });
    }

private:
    // The document `fileName` names (opened for the job when it is not open: its opening
    // fails again as it did), else the active one, rendered as a job of the active printer.
    void PrintOut(const Variant& fileName) {
        session_->check();
        const OpenDocument* target = nullptr;
        const std::string file = fileName.isMissing() ? std::string() : fileName.toString();
        if (!file.empty()) {
            const auto document = DocumentPath(file, notFoundText(file));
            target = session_->find(document.host());
            const auto& failed = session_->failedOpen;
            if (!target && failed && failed->first == document.host())
                throw failed->second;
            if (!target)
                target = &session_->open(document);
        } else if (!session_->documents.empty()) {
            target = &session_->documents.back();
        }
        if (!target)
            raise(kWordNoDocument, "This command is not available because no document is open.");
        std::string pdf;
        try {
            pdf = session_->office->ExportPdf(target->id);
        } catch (const OfficeError& e) {
            raise(e, kWordCommandFailed);
        }
        PrintPdf("Word", ApplicationError(kWordCommandFailed), session_->activePrinter,
                 target->name, pdf);
    }

    std::shared_ptr<WordDocuments> documents_;
};

} // namespace

DispatchPtr CreateWordApplication() {
    return std::make_shared<WordApplication>();
}

} // namespace zq::office
