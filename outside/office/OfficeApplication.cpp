#include "office/OfficeApplication.h"

#include "files/Files.h"
#include "machine/Machine.h"
#include "spooler/PrintQueue.h"

#include <atomic>
#include <unistd.h>

namespace zq::office {

void raise(std::int32_t number, const std::string& description) {
    throw win::ComError(static_cast<win::HRESULT>(0x800A0000u | static_cast<std::uint32_t>(number)),
                        description);
}

void raise(const OfficeError& error, std::int32_t number) {
    if (error.kind() == OfficeError::Kind::Gone) {
        throw win::ComError(win::RPC_E_CALL_FAILED_HR, "The remote procedure call failed.");
    }
    raise(number, error.what());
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

bool SubmitPrintJob(const std::string& printer, const std::string& documentName,
                    const std::string& pdf) {
    return win::spooler::PrintJob(printer, documentName, pdf) != 0;
}

} // namespace zq::office
