#include "office/PowerpointApplication.h"

#include "office/DocumentOpening.h"

namespace zq::office {

using namespace win::automation;

namespace {

// PowerPoint's own failures are unspecified errors with a text.
constexpr win::HRESULT kPowerpointFailed = win::E_FAIL;

const TypeInfo& applicationType() {
    static const TypeInfo type = TypeInfo::Builder("PowerPoint", "_Application")
                                     .property("Visible", 1, VarType::Long)
                                     .propertyGet("Presentations", 2, VarType::Object)
                                     .method("Quit", 3, VarType::Empty)
                                     .build();
    return type;
}

const TypeInfo& presentationsType() {
    static const TypeInfo type =
        TypeInfo::Builder("PowerPoint", "Presentations")
            .method("Open", 1, VarType::Object,
                    {arg("FileName", VarType::String), optionalArg("ReadOnly", VarType::Variant),
                     optionalArg("Untitled", VarType::Variant),
                     optionalArg("WithWindow", VarType::Variant)})
            .propertyGet("Count", 2, VarType::Long)
            .build();
    return type;
}

const TypeInfo& presentationType() {
    static const TypeInfo type =
        TypeInfo::Builder("PowerPoint", "_Presentation")
            .propertyGet("Name", 1, VarType::String)
            .propertyGet("PrintOptions", 2, VarType::Object)
            .method("PrintOut", 3, VarType::Empty,
                    {optionalArg("From", VarType::Variant), optionalArg("To", VarType::Variant),
                     optionalArg("PrintToFile", VarType::Variant),
                     optionalArg("Copies", VarType::Variant),
                     optionalArg("Collate", VarType::Variant)})
            .method("Close", 4, VarType::Empty)
            .build();
    return type;
}

const TypeInfo& printOptionsType() {
    static const TypeInfo type = TypeInfo::Builder("PowerPoint", "PrintOptions")
                                     .property("ActivePrinter", 1, VarType::String)
                                     .property("PrintInBackground", 2, VarType::Bool)
                                     .build();
    return type;
}

struct PowerpointSession : OfficeSession {
    std::int32_t visible = 0;
    int openCount = 0;
};

using SessionPtr = std::shared_ptr<PowerpointSession>;

class PowerpointPrintOptions : public DispatchObject {
public:
    PowerpointPrintOptions() : DispatchObject(printOptionsType()) {
        onGet("ActivePrinter", [this] { return printer; });
        onPut("ActivePrinter", [this](std::string value) { printer = std::move(value); });
        // Printing always ends before PrintOut returns.
        onGet("PrintInBackground", [this] { return background; });
        onPut("PrintInBackground", [this](bool value) { background = value; });
    }
    std::string printer;
    bool background = true;
};

class PowerpointPresentation : public DispatchObject {
public:
    PowerpointPresentation(SessionPtr session, OfficeProcess::DocumentId id, std::string name)
        : DispatchObject(presentationType()), session_(std::move(session)), id_(id),
          name_(std::move(name)), options_(std::make_shared<PowerpointPrintOptions>()) {
        onGet("Name", [this] {
            checkOpen();
            return name_;
        });
        onGet("PrintOptions", [this] {
            checkOpen();
            return DispatchPtr(options_);
        });
        onMethod("PrintOut", [this](Variant, Variant, Variant, Variant, Variant) { PrintOut(); });
        onMethod("Close", [this] { Close(); });
    }
    ~PowerpointPresentation() override {
        if (open_ && !session_->quit) {
            try {
                session_->close(id_);
            } catch (const OfficeError&) {
            }
        }
    }

private:
    void checkOpen() const {
        session_->check();
        if (!open_)
            throw win::ComError(kPowerpointFailed, "The presentation has been closed.");
    }
    void PrintOut() {
        checkOpen();
        std::string pdf;
        try {
            pdf = session_->office->ExportPdf(id_);
        } catch (const OfficeError& e) {
            fail(e);
        }
        PrintPdf("PowerPoint", kPowerpointFailed, options_->printer, name_, pdf);
    }
    void Close() {
        checkOpen();
        open_ = false;
        --session_->openCount;
        try {
            session_->close(id_);
        } catch (const OfficeError& e) {
            fail(e);
        }
    }
    [[noreturn]] static void fail(const OfficeError& e) { raise(e, kPowerpointFailed, e.what()); }

    SessionPtr session_;
    OfficeProcess::DocumentId id_;
    std::string name_;
    std::shared_ptr<PowerpointPrintOptions> options_;
    bool open_ = true;
};

class PowerpointPresentations : public DispatchObject {
public:
    explicit PowerpointPresentations(SessionPtr session)
        : DispatchObject(presentationsType()), session_(std::move(session)) {
        onMethod("Open",
                 [this](std::string file, Variant, Variant, Variant) { return Open(file); });
        onGet("Count", [this] {
            session_->check();
            return static_cast<std::int32_t>(session_->openCount);
        });
    }

private:
    DispatchPtr Open(const std::string& file) {
        session_->check();
        const auto host =
            ExistingDocument(file, "PowerPoint could not find the file " + file + ".").host();
        const OpenFailures failures{
            kPowerpointFailed,
            "PowerPoint could not open " + file + ": the presentation is protected by a password.",
            kPowerpointFailed,
            "PowerPoint could not open " + file +
                ": the file is damaged or truncated, or is not a presentation.",
            kPowerpointFailed,
            "PowerPoint could not open the file."};
        const auto id = OpenDocumentOfKind(
            *session_, [&] { return session_->open(host); },
            {DocumentKind::Presentation, DocumentKind::Drawing}, failures);
        ++session_->openCount;
        return std::make_shared<PowerpointPresentation>(session_, id, host.filename().string());
    }

    SessionPtr session_;
};

class PowerpointApplication : public OfficeApplicationObject<PowerpointSession> {
public:
    PowerpointApplication() : OfficeApplicationObject(applicationType()) {
        onSessionProperty("Visible", &PowerpointSession::visible);
        onGet("Presentations", [this] {
            session_->check();
            return DispatchPtr(std::make_shared<PowerpointPresentations>(session_));
        });
        onMethod("Quit", [this] {
            session_->check();
            session_->end();
        });
    }
};

} // namespace

DispatchPtr CreatePowerpointApplication() {
    return std::make_shared<PowerpointApplication>();
}

} // namespace zq::office
