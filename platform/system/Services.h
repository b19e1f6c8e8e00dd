#pragma once

// The service control manager, for the one service the system controls: "Spooler". Its state
// (running unless stopped) is a machine setting, so every process sees it. As on Windows, both
// controls return at once and the service takes a moment (see system/ServiceProcess.h):
// StartService starts the spooler's process (which loads the port monitors) and the service is
// START_PENDING for a while, during which the spooler does not answer yet; a stop leaves it
// STOP_PENDING until that process has ended and released what it held. A caller that needs
// the new state polls QueryServiceStatus. The 9x family has no service control manager:
// OpenSCManager fails there with ERROR_CALL_NOT_IMPLEMENTED.

#include "machine/WinTypes.h"

#include <string_view>

namespace win {

using SC_HANDLE = std::uintptr_t;

inline constexpr DWORD SC_MANAGER_CONNECT = 0x0001;
inline constexpr DWORD SC_MANAGER_ENUMERATE_SERVICE = 0x0004;
inline constexpr DWORD SC_MANAGER_ALL_ACCESS = 0xF003F;

inline constexpr DWORD SERVICE_QUERY_STATUS = 0x0004;
inline constexpr DWORD SERVICE_START = 0x0010;
inline constexpr DWORD SERVICE_STOP = 0x0020;
inline constexpr DWORD SERVICE_INTERROGATE = 0x0080;
inline constexpr DWORD SERVICE_ALL_ACCESS = 0xF01FF;

inline constexpr DWORD SERVICE_CONTROL_STOP = 1;
inline constexpr DWORD SERVICE_CONTROL_INTERROGATE = 4;

inline constexpr DWORD SERVICE_WIN32_OWN_PROCESS = 0x10;
inline constexpr DWORD SERVICE_STOPPED = 1;
inline constexpr DWORD SERVICE_START_PENDING = 2;
inline constexpr DWORD SERVICE_STOP_PENDING = 3;
inline constexpr DWORD SERVICE_RUNNING = 4;
inline constexpr DWORD SERVICE_ACCEPT_STOP = 1;

inline constexpr DWORD ERROR_CALL_NOT_IMPLEMENTED = 120;
inline constexpr DWORD ERROR_INVALID_SERVICE_CONTROL = 1052;
inline constexpr DWORD ERROR_SERVICE_CANNOT_ACCEPT_CTRL = 1061;
inline constexpr DWORD ERROR_SERVICE_DOES_NOT_EXIST = 1060;

struct SERVICE_STATUS {
    DWORD dwServiceType = 0;
    DWORD dwCurrentState = 0;
    DWORD dwControlsAccepted = 0;
    DWORD dwWin32ExitCode = 0;
    DWORD dwServiceSpecificExitCode = 0;
    DWORD dwCheckPoint = 0;
    DWORD dwWaitHint = 0;
};

// machineName null or empty: this machine (any other is unreachable: RPC_S_SERVER_UNAVAILABLE).
// Without administrative rights only SC_MANAGER_CONNECT and SC_MANAGER_ENUMERATE_SERVICE are
// granted, and a service only SERVICE_QUERY_STATUS and SERVICE_INTERROGATE; more gives
// ERROR_ACCESS_DENIED. An unknown service: ERROR_SERVICE_DOES_NOT_EXIST.
SC_HANDLE OpenSCManager(const char* machineName, const char* databaseName, DWORD access);
SC_HANDLE OpenService(SC_HANDLE manager, std::string_view serviceName, DWORD access);
// SERVICE_CONTROL_STOP on a stopped service: ERROR_SERVICE_NOT_ACTIVE; on a pending one:
// ERROR_SERVICE_CANNOT_ACCEPT_CTRL.
BOOL ControlService(SC_HANDLE service, DWORD control, SERVICE_STATUS* status);
// A running, starting or still stopping service: ERROR_SERVICE_ALREADY_RUNNING.
BOOL StartService(SC_HANDLE service, DWORD argumentCount, const char** arguments);
BOOL QueryServiceStatus(SC_HANDLE service, SERVICE_STATUS* status);
BOOL CloseServiceHandle(SC_HANDLE handle);

} // namespace win
