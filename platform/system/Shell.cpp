#include "system/Shell.h"

#include "files/Files.h"
#include "machine/Machine.h"
#include "machine/MachineSettings.h"
#include "system/HostProcess.h"
#include "system/MachineLog.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace win {
namespace {

bool isAddress(std::string_view target) {
    auto colon = target.find(':');
    if (colon == std::string_view::npos || colon < 2)
        return false;
    if (!std::isalpha(static_cast<unsigned char>(target[0])))
        return false;
    for (std::size_t i = 1; i < colon; ++i) {
        char c = target[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

bool desktopAtHand() {
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return (set("DISPLAY") || set("WAYLAND_DISPLAY")) && machine::setting("shell.open") != "record";
}

void openWithDesktop(const std::string& target) {
    auto opener = host::findProgram("xdg-open", {});
    if (!opener)
        return;
    host::SpawnRequest request;
    request.argv = {opener->string(), target};
    request.outputFile = machine::stateFile("processes.log");
    request.detached = true;
    host::spawn(request);
}

std::string hex(unsigned long value, int digits) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "0x%0*lX", digits, value);
    return buffer;
}

} // namespace

UINT_PTR ShellExecute(HWND, const char* operation, std::string_view file, const char* parameters,
                      const char*, int) {
    std::string verb = operation && *operation ? operation : "open";
    std::string target(file);
    std::string hostTarget = target;
    if (!isAddress(target)) {
        auto hostPath = HostPath(target);
        std::error_code ec;
        if (target.empty() || !hostPath || !std::filesystem::exists(*hostPath, ec)) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return SE_ERR_FNF;
        }
        hostTarget = hostPath->string();
    }
    std::string line = verb + "\t" + target;
    if (parameters && *parameters)
        line += std::string("\t") + parameters;
    host::appendMachineLine("shell-open.log", line);
    if (desktopAtHand())
        openWithDesktop(hostTarget);
    return 42;
}

void SHChangeNotify(LONG eventId, UINT flags, const void*, const void*) {
    host::appendMachineLine("broadcasts.log", "SHChangeNotify\t" +
                                                  hex(static_cast<DWORD>(eventId), 8) + "\t" +
                                                  hex(flags, 4));
}

BOOL SendMessageTimeout(HWND window, UINT message, WPARAM wParam, const char* lParam, UINT, UINT,
                        DWORD_PTR* result) {
    host::appendMachineLine("broadcasts.log", "SendMessageTimeout\t" + hex(window, 4) + "\t" +
                                                  hex(message, 4) + "\t" + std::to_string(wParam) +
                                                  "\t" + (lParam ? lParam : ""));
    if (result)
        *result = 0;
    return TRUE;
}

std::vector<std::string> RecordedShellLines(std::string_view logName) {
    return host::machineLines(logName);
}

} // namespace win
