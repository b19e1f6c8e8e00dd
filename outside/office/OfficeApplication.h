#pragma once

// What the Word, Excel and PowerPoint stand-ins share: their failures as automation errors,
// the profile folder and office process of each application object, the file a client opens,
// the print job, and the application object's session-wide members.

#include "automation/Dispatch.h"
#include "office/OfficeProcess.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace zq::office {

// The application's own error number, as a client sees it (0x800A0000 + number).
win::HRESULT ApplicationError(std::int32_t number);

// The application's own error number, as a client sees it.
[[noreturn]] void raise(std::int32_t number, const std::string& description);
// An office failure: the office process gone becomes the failed call of a gone server,
// anything else the application's error `number`.
[[noreturn]] void raise(const OfficeError& error, std::int32_t number);
// The same, anything else becoming `failure` with that description.
[[noreturn]] void raise(const OfficeError& error, win::HRESULT failure,
                        const std::string& description);
// Every call after Quit.
[[noreturn]] void raiseQuit();

// A new profile folder under the machine folder for one application object.
std::filesystem::path NewProfileFolder(const std::string& application);

// The host file a client's path names (a Windows path or a host path).
std::filesystem::path HostFileOf(const std::string& path);

// The host file of a document the client opens; when it is not a file, the "file not found"
// error with the application's own text.
std::filesystem::path ExistingHostFile(const std::string& path, const std::string& notFound);

// Submits the PDF to the printer as one print job; false when the spooler refused it.
bool SubmitPrintJob(const std::string& printer, const std::string& documentName,
                    const std::string& pdf);

// Submits the PDF; a refusal is `failure`, "<application> could not print to "<printer>".".
void PrintPdf(const std::string& application, win::HRESULT failure, const std::string& printer,
              const std::string& documentName, const std::string& pdf);

inline constexpr std::int32_t kFileNotFound = 5174;

// The office process of one application object, and whether the client has quit it.
struct OfficeSession {
    explicit OfficeSession(const std::string& application)
        : office(NewProfileFolder(application)) {}
    OfficeProcess office;
    bool quit = false;

    // Every call after Quit fails as a gone server would.
    void check() const {
        if (quit) {
            raiseQuit();
        }
    }
    // Quit: the office process ends, every later call fails.
    void end() {
        quit = true;
        office.Terminate();
    }
};

// An application object over its session: session-wide properties, and the office process
// ended with the object when the client did not quit.
template <class Session> class OfficeApplicationObject : public win::automation::DispatchObject {
public:
    ~OfficeApplicationObject() override { session_->office.Terminate(); }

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
