#include "office/OfficeApplication.h"

#include "automation/DBusConnection.h"
#include "automation/DBusObjects.h"
#include "files/Files.h"
#include "machine/Machine.h"
#include "office/OfficeWatchdog.h"
#include "registry/Registry.h"
#include "spooler/PrintQueue.h"

#include <QDBusConnectionInterface>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <map>
#include <unistd.h>

namespace zq::office {

namespace {

using namespace std::chrono_literals;

constexpr const char* kServerKey = "Software\\Quenlow\\DLLs\\ZintorLib";
constexpr std::chrono::seconds kDefaultCallTimeout{120};
constexpr std::size_t kHeadSize = 1 << 20;

// A process that has ended counts as gone also while its parent has not reaped it.
bool processRunning(pid_t pid) {
    if (kill(pid, 0) != 0 && errno == ESRCH)
        return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto end = line.rfind(')');
    return end == std::string::npos || end + 2 >= line.size() || line[end + 2] != 'Z';
}

// The profiles of stand-ins that were killed before they could remove theirs ("<pid>-<n>",
// the pid no longer running).
void removeOrphanedProfiles(const std::filesystem::path& folder) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        const auto dash = name.find('-');
        if (dash == std::string::npos || dash == 0 || name.find_first_not_of("0123456789") != dash)
            continue;
        const auto pid = static_cast<pid_t>(std::stol(name.substr(0, dash)));
        if (pid != getpid() && !processRunning(pid))
            std::filesystem::remove_all(entry.path(), error);
    }
}

std::filesystem::path newProfileFolder() {
    static std::atomic<int> counter{0};
    const auto folder = win::machine::root() / "office-profiles";
    if (counter == 0)
        removeOrphanedProfiles(folder);
    return folder / (std::to_string(getpid()) + "-" + std::to_string(++counter));
}

// The process of the client whose call is being served; 0 outside a call or when the bus
// cannot tell.
pid_t callingClient() {
    const QString peer = win::automation::dbus::callingPeer();
    if (peer.isEmpty())
        return 0;
    const auto reply = win::automation::dbus::bus().interface()->servicePid(peer);
    return reply.isValid() ? static_cast<pid_t>(reply.value()) : 0;
}

} // namespace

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
    switch (error.kind()) {
    case OfficeError::Kind::Gone:
        throw win::ComError(win::RPC_E_CALL_FAILED_HR, "The remote procedure call failed.");
    case OfficeError::Kind::TimedOut:
        throw win::ComError(kOfficeTimedOut, error.what());
    default:
        throw win::ComError(failure, description);
    }
}

void raiseQuit() {
    throw win::ComError(win::RPC_E_SERVER_UNAVAILABLE_HR, "The RPC server is unavailable.");
}

void raiseOpenFailure(const OfficeError& error, const OpenFailures& failures) {
    switch (error.kind()) {
    case OfficeError::Kind::PasswordRefused:
        throw win::ComError(failures.protectedCode, failures.protectedText);
    case OfficeError::Kind::Damaged:
        throw win::ComError(failures.damagedCode, failures.damagedText);
    default:
        raise(error, failures.otherCode, failures.otherText + " (" + error.what() + ")");
    }
}

std::chrono::milliseconds OfficeCallTimeout() {
    win::DWORD seconds = 0;
    if (win::registry::readDword(win::HKEY_CURRENT_USER, kServerKey, "OfficeCallTimeout",
                                 &seconds) &&
        seconds != 0)
        return std::chrono::seconds(seconds);
    return kDefaultCallTimeout;
}

std::shared_ptr<OfficeProcess> OfficeForCaller() {
    static std::map<pid_t, std::weak_ptr<OfficeProcess>> offices;
    const pid_t client = callingClient();
    auto& slot = offices[client];
    if (auto office = slot.lock())
        return office;
    watchdog::WatchClient(client);
    auto office = std::make_shared<OfficeProcess>(newProfileFolder(), OfficeCallTimeout, client);
    slot = office;
    return office;
}

win::MachinePath DocumentPath(const std::string& path, const std::string& notFound) {
    auto document = win::MachinePath::find(path);
    if (!document)
        raise(kFileNotFound, notFound);
    return std::move(*document);
}

void RequireFile(const win::MachinePath& document, const std::string& notFound) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(document.host(), error))
        raise(kFileNotFound, notFound);
}

win::MachinePath ExistingDocument(const std::string& path, const std::string& notFound) {
    auto document = DocumentPath(path, notFound);
    RequireFile(document, notFound);
    return document;
}

FileHead ReadFileHead(const std::filesystem::path& file) {
    FileHead head;
    std::ifstream in(file, std::ios::binary);
    head.bytes.resize(kHeadSize);
    in.read(head.bytes.data(), static_cast<std::streamsize>(kHeadSize));
    head.bytes.resize(static_cast<std::size_t>(in.gcount()));
    head.complete = head.bytes.size() < kHeadSize || in.peek() == std::ifstream::traits_type::eof();
    return head;
}

bool SubmitPrintJob(const std::string& printer, const std::string& documentName,
                    const std::string& pdf) {
    return win::spooler::PrintJob(printer, documentName, pdf) != 0;
}

void PrintPdf(const std::string& application, win::HRESULT failure, const std::string& printer,
              const std::string& documentName, const std::string& pdf) {
    if (!SubmitPrintJob(printer, documentName, pdf))
        throw win::ComError(failure, application + " could not print to \"" + printer + "\".");
}

} // namespace zq::office
