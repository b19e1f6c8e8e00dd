#include "system/Services.h"

#include "machine/AsciiCase.h"
#include "machine/MachineSettings.h"
#include "system/ServiceProcess.h"
#include "system/Version.h"

#include <map>
#include <mutex>
#include <string>

namespace win {
namespace {

// What a pending service tells its callers to expect, as Windows services do.
constexpr DWORD kWaitHintMs = 2000;

struct ScHandle {
    bool manager = false;
    std::string service; // the service's own spelling
    DWORD access = 0;
};

std::mutex tableMutex;
std::map<SC_HANDLE, ScHandle> handles;
SC_HANDLE nextHandle = 0x2000;

SC_HANDLE add(ScHandle h) {
    std::lock_guard lock(tableMutex);
    SC_HANDLE id = nextHandle;
    nextHandle += 4;
    handles[id] = std::move(h);
    return id;
}

bool find(SC_HANDLE id, ScHandle* out) {
    std::lock_guard lock(tableMutex);
    auto it = handles.find(id);
    if (it == handles.end())
        return false;
    *out = it->second;
    return true;
}

bool serviceHandle(SC_HANDLE id, DWORD needed, ScHandle* out) {
    if (!find(id, out) || out->manager) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if ((out->access & needed) != needed) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return true;
}

void fillStatus(const std::string& service, SERVICE_STATUS* status) {
    if (!status)
        return;
    *status = SERVICE_STATUS{};
    status->dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    switch (host::serviceState(service)) {
    case host::ServiceState::Stopped:
        status->dwCurrentState = SERVICE_STOPPED;
        break;
    case host::ServiceState::StartPending:
        status->dwCurrentState = SERVICE_START_PENDING;
        status->dwWaitHint = kWaitHintMs;
        break;
    case host::ServiceState::Running:
        status->dwCurrentState = SERVICE_RUNNING;
        status->dwControlsAccepted = SERVICE_ACCEPT_STOP;
        break;
    case host::ServiceState::StopPending:
        status->dwCurrentState = SERVICE_STOP_PENDING;
        status->dwWaitHint = kWaitHintMs;
        break;
    }
}

} // namespace

SC_HANDLE OpenSCManager(const char* machineName, const char*, DWORD access) {
    if (!machine::isNtFamily()) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return 0;
    }
    if (machineName && *machineName) {
        SetLastError(RPC_S_SERVER_UNAVAILABLE);
        return 0;
    }
    if (!IsUserAnAdmin() && (access & ~(SC_MANAGER_CONNECT | SC_MANAGER_ENUMERATE_SERVICE))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    return add({true, "", access});
}

SC_HANDLE OpenService(SC_HANDLE manager, std::string_view serviceName, DWORD access) {
    ScHandle owner;
    if (!find(manager, &owner) || !owner.manager) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!equalsIgnoringCase(serviceName, "Spooler")) {
        SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
        return 0;
    }
    if (!IsUserAnAdmin() && (access & ~(SERVICE_QUERY_STATUS | SERVICE_INTERROGATE))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    return add({false, "Spooler", access});
}

BOOL ControlService(SC_HANDLE service, DWORD control, SERVICE_STATUS* status) {
    ScHandle h;
    if (control == SERVICE_CONTROL_STOP) {
        if (!serviceHandle(service, SERVICE_STOP, &h))
            return FALSE;
        switch (host::serviceState(h.service)) {
        case host::ServiceState::Stopped:
            fillStatus(h.service, status);
            SetLastError(ERROR_SERVICE_NOT_ACTIVE);
            return FALSE;
        case host::ServiceState::Running:
            break;
        default:
            fillStatus(h.service, status);
            SetLastError(ERROR_SERVICE_CANNOT_ACCEPT_CTRL);
            return FALSE;
        }
        // The request is accepted at once; the process ends on its own, as a service does.
        host::requestServiceState(h.service, false);
        host::wakeServiceProcess(h.service);
        fillStatus(h.service, status);
        return TRUE;
    }
    if (control == SERVICE_CONTROL_INTERROGATE) {
        if (!serviceHandle(service, SERVICE_INTERROGATE, &h))
            return FALSE;
        fillStatus(h.service, status);
        return TRUE;
    }
    SetLastError(ERROR_INVALID_SERVICE_CONTROL);
    return FALSE;
}

BOOL StartService(SC_HANDLE service, DWORD, const char**) {
    ScHandle h;
    if (!serviceHandle(service, SERVICE_START, &h))
        return FALSE;
    // A service that is still stopping counts as running, as on Windows.
    if (host::serviceState(h.service) != host::ServiceState::Stopped) {
        SetLastError(ERROR_SERVICE_ALREADY_RUNNING);
        return FALSE;
    }
    host::requestServiceState(h.service, true);
    if (!host::ensureServiceProcess(h.service)) {
        host::setServiceRunning(h.service, false);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}

BOOL QueryServiceStatus(SC_HANDLE service, SERVICE_STATUS* status) {
    ScHandle h;
    if (!serviceHandle(service, SERVICE_QUERY_STATUS, &h))
        return FALSE;
    fillStatus(h.service, status);
    return TRUE;
}

BOOL CloseServiceHandle(SC_HANDLE id) {
    std::lock_guard lock(tableMutex);
    if (handles.erase(id) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

} // namespace win
