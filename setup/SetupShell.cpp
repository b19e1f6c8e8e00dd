/*
 * Gives every setup road the product's install root as the registry holds it, the running
 * program's folder, paths built from that root, an append-only timestamped setup log, and a way to
 * start other programs without waiting for them. The log re-reads the install root for each line,
 * so a change to the registry value moves later lines to the new root at once. Paths are built by
 * plain joining, so the root must end in a backslash.
 */
#include "SetupShell.h"

#include "SetupHooks.h"
#include "SetupNames.h"
#include "framework/File.h"
#include "framework/WinApp.h"
#include "registry/Registry.h"
#include "system/Processes.h"
#include "ui/MessageBox.h"

#include <ctime>
#include <vector>

namespace setup {

using namespace win;

namespace {

// Serves as both the buffer length and the size passed to the query. A larger value makes the
// query fail, which leaves the default root.
constexpr DWORD kPathBufferSize = 10000;

// The handles are closed at once. The caller neither waits for the child nor controls it; only
// whether it started is reported.
bool start(const std::string& commandLine, const STARTUPINFO& startup) {
    PROCESS_INFORMATION process;
    if (!CreateProcess(nullptr, commandLine, nullptr, nullptr, FALSE, CREATE_NEW_PROCESS_GROUP,
                       nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

} // namespace

std::string GetInstallDir() {
    std::string result = "c:\\";
    HKEY key = 0;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return result;
    std::vector<BYTE> buffer(kPathBufferSize, 0);
    DWORD size = kPathBufferSize;
    DWORD type = 0;
    if (RegQueryValueEx(key, "Path", &type, buffer.data(), &size) == ERROR_SUCCESS) {
        // Only the bytes the registry returned, up to the first zero among them.
        std::string text(reinterpret_cast<const char*>(buffer.data()), size);
        // The size counts the terminator. For example, a stored "C:\" with its zero is four bytes
        // and becomes the three characters "C:\".
        text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
        // An empty value counts as missing, as the conversion server reads it.
        if (!text.empty())
            result = text;
    }
    RegCloseKey(key);
    return result;
}

bool RegistryUsable() {
    // Each hive is probed by opening its root. The first one that fails stops the check with its
    // message, so the current-user hive is not probed after the machine hive fails.
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        if (registry::keyExists(root, ""))
            continue;
        AfxMessageBox("The registry cannot be read, so setup changes nothing: " +
                          registry::lastFailureText(),
                      MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

std::string GetModuleDir() {
    const std::string path = ModuleFileName();
    const auto slash = path.rfind('\\');
    // For example, "C:\tools\setup.exe" gives "C:\tools". A path without any backslash gives an
    // empty folder.
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string SettingsFile(const std::string& installDir) {
    // The root is joined without a separator. A root such as "C:\Apps" runs straight into the next
    // folder name.
    return installDir + "zintor\\res\\zintor.ini";
}

std::string SetupLogFile(const std::string& installDir) {
    return installDir + "zintor\\res\\drivedir\\setup.log";
}

void WriteSetupLog(const std::string& message) {
    CFile log;
    // modeNoTruncate with modeCreate opens an existing log without emptying it, or creates a new
    // one. If the file cannot be opened, for example because its folder is missing, the line is
    // dropped.
    if (!log.Open(SetupLogFile(GetInstallDir()), CFile::modeCreate | CFile::modeNoTruncate |
                                                     CFile::modeReadWrite | CFile::typeBinary))
        return;
    char stamp[32] = {};
    const std::time_t now = std::time(nullptr);
    // No separator follows the stamp, so the message starts right after the minutes.
    std::strftime(stamp, sizeof stamp, "%m-%d-%y: %H:%M", std::localtime(&now));
    const std::string line = stamp + message + "\r\n";
    // A write error aborts the file instead of propagating, so logging never stops a road.
    try {
        log.SeekToEnd();
        log.Write(line.data(), static_cast<UINT>(line.size()));
        log.Close();
    } catch (const CFileException&) {
        log.Abort();
    }
}

bool StartHidden(const std::string& commandLine) {
    STARTUPINFO startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    return start(commandLine, startup);
}

bool StartProcess(const std::string& commandLine) {
    // The value-initialized STARTUPINFO sets no flags, so the child picks how its window appears.
    return start(commandLine, STARTUPINFO{});
}

} // namespace setup
