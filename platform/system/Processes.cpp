#include "system/Processes.h"

#include "files/Files.h"
#include "machine/AsciiCase.h"
#include "machine/Machine.h"
#include "system/CommandLine.h"
#include "system/HostProcess.h"
#include "system/Mutex.h"
#include "system/RunDll.h"

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace win {
namespace fs = std::filesystem;
namespace {

struct ProcessEntry {
    pid_t pid = -1; // -1: nothing to wait for (a line carried out by the shell calls)
    bool ended = false;
    DWORD exitCode = 0;
    int openHandles = 0;  // guarded by tableMutex
    std::mutex waitMutex; // guards pid's reaping, ended and exitCode
};

std::mutex tableMutex;
std::map<HANDLE, std::shared_ptr<ProcessEntry>> handles;
HANDLE nextHandle = 0x1000;

HANDLE addHandle(const std::shared_ptr<ProcessEntry>& entry) {
    HANDLE h = nextHandle;
    nextHandle += 4;
    handles[h] = entry;
    ++entry->openHandles;
    return h;
}

std::shared_ptr<ProcessEntry> entryFor(HANDLE h) {
    std::lock_guard lock(tableMutex);
    auto it = handles.find(h);
    return it == handles.end() ? nullptr : it->second;
}

bool hasExtension(const std::string& name) {
    auto slash = name.find_last_of("\\/");
    auto dot = name.rfind('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

bool endsWithExe(const std::string& name) {
    return endsWithIgnoringCase(name, ".exe");
}

std::vector<std::string> nameVariants(const std::string& name) {
    std::vector<std::string> variants{name};
    if (!hasExtension(name))
        variants.push_back(name + ".exe");
    else if (endsWithExe(name))
        variants.push_back(name.substr(0, name.size() - 4));
    return variants;
}

std::optional<fs::path> locate(const std::string& name) {
    bool hasFolder = name.find_first_of("\\/:") != std::string::npos;
    std::vector<fs::path> folders;
    if (!hasFolder) {
        folders.push_back(host::selfExecutable().parent_path());
        std::error_code ec;
        folders.push_back(fs::current_path(ec));
        for (const auto& dir : {GetSystemDirectory(), GetWindowsDirectory()})
            if (auto hostDir = HostPath(dir))
                folders.push_back(*hostDir);
    }
    for (const auto& variant : nameVariants(name)) {
        if (hasFolder) {
            auto hostPath = HostPath(variant);
            if (hostPath)
                if (auto found = host::findProgram(hostPath->string(), {}))
                    return found;
        } else if (auto found = host::findProgram(variant, folders)) {
            return found;
        }
    }
    return std::nullopt;
}

std::vector<std::string> environmentBlock(const char* block) {
    std::vector<std::string> entries;
    while (block && *block) {
        std::string entry(block);
        block += entry.size() + 1;
        entries.push_back(std::move(entry));
    }
    return entries;
}

DWORD win32Error(int error) {
    switch (error) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    case ENOEXEC:
        return 193; // ERROR_BAD_EXE_FORMAT
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    default:
        return ERROR_INVALID_PARAMETER;
    }
}

void fillInformation(const std::shared_ptr<ProcessEntry>& entry, PROCESS_INFORMATION* info) {
    if (!info)
        return;
    std::lock_guard lock(tableMutex);
    info->hProcess = addHandle(entry);
    info->hThread = addHandle(entry);
    info->dwProcessId = entry->pid > 0 ? static_cast<DWORD>(entry->pid) : 0;
    info->dwThreadId = info->dwProcessId;
}

} // namespace

BOOL CreateProcess(const char* applicationName, std::string_view commandLine, const void*,
                   const void*, BOOL, DWORD creationFlags, const char* environment,
                   const char* currentDirectory, const STARTUPINFO* startupInfo,
                   PROCESS_INFORMATION* processInformation) {
    if (!applicationName) {
        if (auto carried = host::runRunDllLine(commandLine)) {
            if (!*carried) {
                SetLastError(ERROR_FILE_NOT_FOUND);
                return FALSE;
            }
            auto entry = std::make_shared<ProcessEntry>();
            entry->ended = true;
            fillInformation(entry, processInformation);
            return TRUE;
        }
    }
    auto argv = CommandLineToArgv(commandLine);
    std::string programName =
        applicationName ? std::string(applicationName) : (argv.empty() ? std::string() : argv[0]);
    auto program = locate(programName);
    if (!program) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    host::SpawnRequest request;
    request.argv.push_back(program->string());
    for (std::size_t i = 1; i < argv.size(); ++i)
        request.argv.push_back(argv[i]);
    if (environment)
        request.wholeEnvironment = environmentBlock(environment);
    if (startupInfo && (startupInfo->dwFlags & STARTF_USESHOWWINDOW))
        request.env["ZQ_SHOWWINDOW"] = std::to_string(startupInfo->wShowWindow);
    request.env[machine::kMachineEnvVar] = machine::root().string();
    request.outputFile = machine::stateFile("processes.log");
    request.newProcessGroup = (creationFlags & CREATE_NEW_PROCESS_GROUP) != 0;
    if (currentDirectory) {
        auto dir = HostPath(currentDirectory);
        if (!dir || !fs::is_directory(*dir)) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return FALSE;
        }
        request.workingDirectory = *dir;
    }
    pid_t pid = host::spawn(request);
    if (pid < 0) {
        SetLastError(win32Error(errno));
        return FALSE;
    }
    auto entry = std::make_shared<ProcessEntry>();
    entry->pid = pid;
    if (processInformation) {
        fillInformation(entry, processInformation);
    } else {
        host::reapInBackground(pid);
        entry->ended = true;
    }
    return TRUE;
}

UINT WinExec(std::string_view commandLine, UINT showCommand) {
    STARTUPINFO startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(showCommand);
    PROCESS_INFORMATION info;
    if (!CreateProcess(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &info)) {
        DWORD error = GetLastError();
        return error == 0 || error > 31 ? 11 /* ERROR_BAD_FORMAT */ : error;
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return 33;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    if (detail::isMutex(handle))
        return detail::waitForMutex(handle, milliseconds);
    auto entry = entryFor(handle);
    if (!entry) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    std::lock_guard lock(entry->waitMutex);
    if (!entry->ended) {
        int timeout = milliseconds == INFINITE ? -1 : static_cast<int>(milliseconds);
        auto code = host::waitChild(entry->pid, timeout);
        if (!code)
            return WAIT_TIMEOUT;
        entry->ended = true;
        entry->exitCode = static_cast<DWORD>(*code);
    }
    return WAIT_OBJECT_0;
}

BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode) {
    auto entry = entryFor(process);
    if (!entry || !exitCode) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard lock(entry->waitMutex);
    if (!entry->ended) {
        if (auto code = host::waitChild(entry->pid, 0)) {
            entry->ended = true;
            entry->exitCode = static_cast<DWORD>(*code);
        }
    }
    *exitCode = entry->ended ? entry->exitCode : STILL_ACTIVE;
    return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
    if (detail::isMutex(handle))
        return detail::closeMutex(handle);
    std::lock_guard lock(tableMutex);
    auto it = handles.find(handle);
    if (it == handles.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto entry = it->second;
    handles.erase(it);
    if (--entry->openHandles == 0) {
        std::lock_guard waitLock(entry->waitMutex);
        if (!entry->ended) {
            entry->ended = true;
            host::reapInBackground(entry->pid);
        }
    }
    return TRUE;
}

std::string GetModuleFileName() {
    return WindowsPath(host::selfExecutable());
}

} // namespace win
