#include "office/OfficeApplication.h"

#include "files/Files.h"
#include "machine/Machine.h"
#include "spooler/PrintQueue.h"

#include <atomic>
#include <unistd.h>

namespace zq::office {

win::HRESULT ApplicationError(std::int32_t number) {
    return static_cast<win::HRESULT>(0x800A0000u | static_cast<std::uint32_t>(number));
}

void raise(std::int32_t number, const std::string& description) {
    throw win::ComError(ApplicationError(number), description);
}

void raise(const OfficeError& error, std::int32_t number) {
    raise(error, ApplicationError(number), error.what());
}

void raise(const OfficeError& error, win::HRESULT failure, const std::string& description) {
    if (error.kind() == OfficeError::Kind::Gone) {
        throw win::ComError(win::RPC_E_CALL_FAILED_HR, "The remote procedure call failed.");
    }
    throw win::ComError(failure, description);
}

void raiseQuit() {
    throw win::ComError(win::RPC_E_SERVER_UNAVAILABLE_HR, "The RPC server is unavailable.");
}

std::filesystem::path NewProfileFolder(const std::string& application) {
    static std::atomic<int> counter{0};
    return win::machine::root() / "office-profiles" /
           (application + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
}

std::filesystem::path HostFileOf(const std::string& path) {
    if (auto host = win::HostPath(path)) {
        return *host;
    }
    return std::filesystem::path(path);
}

std::filesystem::path ExistingHostFile(const std::string& path, const std::string& notFound) {
    auto host = HostFileOf(path);
    std::error_code error;
    if (!std::filesystem::is_regular_file(host, error)) {
        raise(kFileNotFound, notFound);
    }
    return host;
}

bool SubmitPrintJob(const std::string& printer, const std::string& documentName,
                    const std::string& pdf) {
    return win::spooler::PrintJob(printer, documentName, pdf) != 0;
}

void PrintPdf(const std::string& application, win::HRESULT failure, const std::string& printer,
              const std::string& documentName, const std::string& pdf) {
    if (!SubmitPrintJob(printer, documentName, pdf)) {
        throw win::ComError(failure, application + " could not print to \"" + printer + "\".");
    }
}

} // namespace zq::office
