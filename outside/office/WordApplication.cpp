#include "office/WordApplication.h"

#include "files/Files.h"
#include "office/OfficeApplication.h"

#include <vector>

namespace zq::office {

using namespace win::automation;

namespace {

constexpr std::int32_t kWordFileOccupied = 4605;
constexpr std::int32_t kWordCommandFailed = 4198;
constexpr std::int32_t kWordBadPassword = 5408;
constexpr std::int32_t kWordNoDocument = 4248;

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
};

struct WordSession : OfficeSession {
    WordSession() : OfficeSession("Word") {}
    bool visible = false;
    std::string activePrinter;
    std::vector<OpenDocument> documents; // the last one is the active document

    void closeAll() {
        documents.clear();
        office.CloseAll();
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
        const auto host = ExistingHostFile(file, "This file could not be found.\r\n(" + file + ")");
        if (win::IsFileHeld(file)) {
            raise(kWordFileOccupied,
                  "The file is in use by another application or user.\r\n(" + file + ")");
        }
        try {
            const auto id = session_->office.Load(host);
            session_->documents.push_back({id, host.filename().string()});
        } catch (const OfficeError& e) {
            if (e.kind() == OfficeError::Kind::PasswordRefused) {
                raise(kWordBadPassword,
                      "The password is incorrect. Word cannot open the document.");
            }
            raise(e, kWordCommandFailed);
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
        onMethod("PrintOut",
                 [this](Variant, Variant, Variant, Variant, Variant, Variant, Variant, Variant,
                        Variant, Variant, Variant, Variant, Variant) { PrintOut(); });
        onMethod("Quit", [this](Variant, Variant, Variant) {
            session_->check();
            session_->documents.clear();
            session_->end();
        });
    }

private:
    // The active document, rendered as the print job of the active printer.
    void PrintOut() {
        session_->check();
        if (session_->documents.empty()) {
            raise(kWordNoDocument, "This command is not available because no document is open.");
        }
        const OpenDocument& active = session_->documents.back();
        std::string pdf;
        try {
            pdf = session_->office.ExportPdf(active.id, "writer_pdf_Export");
        } catch (const OfficeError& e) {
            raise(e, kWordCommandFailed);
        }
        PrintPdf("Word", ApplicationError(kWordCommandFailed), session_->activePrinter, active.name,
                 pdf);
    }

    std::shared_ptr<WordDocuments> documents_;
};

} // namespace

DispatchPtr CreateWordApplication() {
    return std::make_shared<WordApplication>();
}

} // namespace zq::office
