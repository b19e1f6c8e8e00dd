#pragma once

// What the Word, Excel and PowerPoint stand-ins share: their failures as automation errors,
// the one office process that serves every application object of a client, the file a
// client opens, the print job, and the application object's session-wide members.

#include "automation/Dispatch.h"
#include "files/MachinePath.h"
#include "office/OfficeProcess.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace zq::office {

// The application's own error number, as a client sees it (0x800A0000 + number).
win::HRESULT ApplicationError(std::int32_t number);

// A call into LibreOffice that outlived "OfficeCallTimeout" (ERROR_TIMEOUT as an HRESULT).
inline constexpr win::HRESULT kOfficeTimedOut = static_cast<win::HRESULT>(0x800705B4u);

// The application's own error number, as a client sees it.
[[noreturn]] void raise(std::int32_t number, const std::string& description);
// An office failure: the office process gone becomes the failed call of a gone server, one
// that did not answer in time kOfficeTimedOut, anything else the application's error `number`.
[[noreturn]] void raise(const OfficeError& error, std::int32_t number);
// The same, anything else becoming `failure` with that description.
[[noreturn]] void raise(const OfficeError& error, win::HRESULT failure,
                        const std::string& description);
// Every call after Quit.
[[noreturn]] void raiseQuit();

// How an application says it cannot open a file: protected by a password, damaged (or of a
// kind it does not read), or any other failure.
struct OpenFailures {
    win::HRESULT protectedCode;
    std::string protectedText;
    win::HRESULT damagedCode;
    std::string damagedText;
    win::HRESULT otherCode;
    std::string otherText;
};
[[noreturn]] void raiseOpenFailure(const OfficeError& error, const OpenFailures& failures);

// "OfficeCallTimeout" (REG_DWORD, seconds) under HKEY_CURRENT_USER
// "Software\Quenlow\DLLs\ZintorLib"; 120 s when missing or 0.
std::chrono::milliseconds OfficeCallTimeout();

// The office of the client whose call is being served (this process's own outside a call):
// one per client, shared by its Word, Excel and PowerPoint objects, ended with the last of
// them, and killed when that client ends.
std::shared_ptr<OfficeProcess> OfficeForCaller();

// A document a client names (a Windows path of the machine or a host path), made a
// MachinePath once per call; a path on no drive of the machine is the "file not found" error
// with the application's own text, as for a file that is not there.
win::MachinePath DocumentPath(const std::string& path, const std::string& notFound);
// The "file not found" error unless the document is a file.
void RequireFile(const win::MachinePath& document, const std::string& notFound);
// DocumentPath of a document the client opens, which must be a file.
win::MachinePath ExistingDocument(const std::string& path, const std::string& notFound);

// The first bytes of a file (a mebibyte at most), and whether they are all of it.
struct FileHead {
    std::string bytes;
    bool complete = false;
};
FileHead ReadFileHead(const std::filesystem::path& file);

// Submits the PDF to the printer as one print job; false when the spooler refused it.
bool SubmitPrintJob(const std::string& printer, const std::string& documentName,
                    const std::string& pdf);

// Submits the PDF; a refusal is `failure`, "<application> could not print to "<printer>".".
void PrintPdf(const std::string& application, win::HRESULT failure, const std::string& printer,
              const std::string& documentName, const std::string& pdf);

inline constexpr std::int32_t kFileNotFound = 5174;

// An application object's hold on its client's office, and the documents it opened there.
struct OfficeSession {
    OfficeSession() : office(OfficeForCaller()) {}
    virtual ~OfficeSession() { closeDocuments(); }

    std::shared_ptr<OfficeProcess> office;
    std::set<OfficeProcess::DocumentId> documents;
    bool quit = false;

    // Every call after Quit fails as a gone server would.
    void check() const {
        if (quit)
            raiseQuit();
    }
    OfficeProcess::DocumentId open(const std::filesystem::path& file,
                                   const LoadRequest& request = {}) {
        const auto id = office->Load(file, request);
        documents.insert(id);
        return id;
    }
    void close(OfficeProcess::DocumentId id) {
        documents.erase(id);
        office->Close(id);
    }
    // This application's documents, not those of the others sharing the office.
    void closeDocuments() {
        while (!documents.empty()) {
            const auto id = *documents.begin();
            documents.erase(documents.begin());
            try {
                if (office)
                    office->Close(id);
            } catch (const OfficeError&) {
            }
        }
    }
    // Quit: the documents are closed, every later call fails, and the office ends when no
    // other application of the client holds it.
    void end() {
        quit = true;
        closeDocuments();
        office.reset();
    }
};

// An application object over its session: session-wide properties.
template <class Session> class OfficeApplicationObject : public win::automation::DispatchObject {
protected:
    explicit OfficeApplicationObject(const win::automation::TypeInfo& type)
        : DispatchObject(type), session_(std::make_shared<Session>()) {}

    // A read-write property that is one field of the session.
    template <class T> void onSessionProperty(std::string_view name, T Session::*field) {
        onGet(name, [this, field] {
            session_->check();
            return session_.get()->*field;
        });
        onPut(name, [this, field](T value) {
            session_->check();
            session_.get()->*field = std::move(value);
        });
    }

    std::shared_ptr<Session> session_;
};

} // namespace zq::office
