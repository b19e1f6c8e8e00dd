#pragma once

// The print spooler's calls: port monitors, printer drivers, printers and their documents.
// Everything is kept in HKEY_LOCAL_MACHINE where Windows keeps it, so that a program deleting
// those keys itself sees the same state as these calls:
//   SYSTEM\CurrentControlSet\Control\Print\Monitors\<monitor>            "Driver" (the DLL)
//   ...\Monitors\<monitor>\Ports\<port>                 the port's own values (the monitor's)
//   ...\Printers\<printer>                     "Port", "Printer Driver", ... and the subkey
//                                              "PrinterDriverData"
//   ...\Environments\<environment>\Drivers\Version-<n>\<driver>         on the NT family
//   ...\Environments\Windows 4.0\Drivers\<driver>                      on the 9x family
// Only the local machine is served: a server name other than null or "" is unreachable
// (RPC_S_SERVER_UNAVAILABLE), as is every call while the "Spooler" service is not running
// (stopped, or still starting or stopping).
// Changes need administrative rights on the NT family (ERROR_ACCESS_DENIED without).
// Failures return FALSE (or 0) and leave the error in win::GetLastError().
//
// A monitor is loaded by the spooler's process (zq-spoolsv) from AddMonitor until
// DeleteMonitor or until the service stops; while loaded its DLL file is held in use
// (see files/Files.h, FileHold), so deleting or overwriting it fails as on Windows. The DLL
// file names the program that serves the monitor's ports in a line
// "program=<host path of an executable>"; for each job the spooler runs it as
//   <program> --port <port> --printer <printer> --document <document> --job <job id>
// with the job's data on its standard input, and waits for it before the printer's next job.

#include "machine/WinTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace win {

inline constexpr DWORD ERROR_INVALID_LEVEL = 124;
inline constexpr DWORD ERROR_UNKNOWN_PORT = 1796;
inline constexpr DWORD ERROR_INVALID_ENVIRONMENT = 1805;
inline constexpr DWORD ERROR_UNKNOWN_PRINT_MONITOR = 3000;
inline constexpr DWORD ERROR_PRINTER_DRIVER_IN_USE = 3001;
inline constexpr DWORD ERROR_PRINT_MONITOR_IN_USE = 3008;

inline constexpr DWORD PRINTER_ENUM_LOCAL = 0x00000002;
inline constexpr DWORD PRINTER_ENUM_CONNECTIONS = 0x00000004;

inline constexpr DWORD PRINTER_ATTRIBUTE_LOCAL = 0x00000040;

inline constexpr DWORD JOB_CONTROL_CANCEL = 3;
inline constexpr DWORD JOB_CONTROL_DELETE = 5;

inline constexpr DWORD PRINTER_ACCESS_ADMINISTER = 0x00000004;
inline constexpr DWORD PRINTER_ACCESS_USE = 0x00000008;
inline constexpr DWORD PRINTER_ALL_ACCESS = 0x000F000C;

inline constexpr const char* kEnvironmentWindows9x = "Windows 4.0";
inline constexpr const char* kEnvironmentWindowsNt = "Windows NT x86";

// Texts left empty stand for the null pointers of Windows' records.
struct MONITOR_INFO_2 {
    std::string pName;
    std::string pEnvironment; // empty: this machine's
    std::string pDLLName;     // a file in the system folder
};

// pDependentFiles and the other lists: names each ended by a zero byte, the block by a
// second one (MultiSz builds one).
struct DRIVER_INFO_3 {
    DWORD cVersion = 0;
    std::string pName;
    std::string pEnvironment; // empty: this machine's
    std::string pDriverPath;  // a bare name stands for a file of the driver folder
    std::string pDataFile;
    std::string pConfigFile;
    std::string pHelpFile;
    std::string pDependentFiles;
    std::string pMonitorName;
    std::string pDefaultDataType;
};

struct FILETIME {
    DWORD dwLowDateTime = 0;
    DWORD dwHighDateTime = 0;
};

struct DRIVER_INFO_6 {
    DWORD cVersion = 0;
    std::string pName;
    std::string pEnvironment;
    std::string pDriverPath;
    std::string pDataFile;
    std::string pConfigFile;
    std::string pHelpFile;
    std::string pDependentFiles;
    std::string pMonitorName;
    std::string pDefaultDataType;
    std::string pszzPreviousNames;
    FILETIME ftDriverDate;
    std::uint64_t dwlDriverVersion = 0;
    std::string pszMfgName;
    std::string pszOEMUrl;
    std::string pszHardwareID;
    std::string pszProvider;
};

struct PRINTER_INFO_2 {
    std::string pServerName;
    std::string pPrinterName;
    std::string pShareName;
    std::string pPortName;
    std::string pDriverName;
    std::string pComment;
    std::string pLocation;
    std::vector<BYTE> pDevMode; // empty: none
    std::string pSepFile;
    std::string pPrintProcessor;
    std::string pDatatype;
    std::string pParameters;
    const void* pSecurityDescriptor = nullptr; // not kept
    DWORD Attributes = 0;
    DWORD Priority = 0;
    DWORD DefaultPriority = 0;
    DWORD StartTime = 0;
    DWORD UntilTime = 0;
    DWORD Status = 0;
    DWORD cJobs = 0;
    DWORD AveragePPM = 0;
};

struct PRINTER_DEFAULTS {
    const char* pDatatype = nullptr;
    const void* pDevMode = nullptr;
    DWORD DesiredAccess = 0;
};

// The fields of a job that this spooler knows; the others stay empty or 0.
struct JOB_INFO_1 {
    DWORD JobId = 0;
    std::string pPrinterName;
    std::string pMachineName;
    std::string pUserName;
    std::string pDocument;
    std::string pDatatype;
    std::string pStatus;
    DWORD Status = 0;
    DWORD Priority = 0;
    DWORD Position = 0; // from 1, in the order the jobs print
    DWORD TotalPages = 0;
    DWORD PagesPrinted = 0;
};

struct DOC_INFO_1 {
    std::string pDocName;
    std::string pOutputFile;
    std::string pDatatype;
};

// The names given as one zero-separated block ended by a second zero byte.
std::string MultiSz(const std::vector<std::string>& names);

// Level 2 only (else ERROR_INVALID_LEVEL). ERROR_INVALID_ENVIRONMENT for another machine's
// environment, ERROR_PRINT_MONITOR_ALREADY_INSTALLED for a name in use, ERROR_MOD_NOT_FOUND
// when the DLL is not in the system folder. Returns once the spooler has loaded it.
BOOL AddMonitor(const char* pName, DWORD Level, const MONITOR_INFO_2* pMonitorInfo);
// ERROR_UNKNOWN_PRINT_MONITOR when it is not installed, ERROR_PRINT_MONITOR_IN_USE while a
// printer uses one of its ports. Removes its key with its ports and returns once the spooler
// has let go of its DLL.
BOOL DeleteMonitor(const char* pName, const char* pEnvironment, std::string_view pMonitorName);

// Levels 3 and 6 (6 not on the 9x family: ERROR_INVALID_LEVEL). The driver, data and
// configuration files must be in the environment's driver folder (ERROR_MOD_NOT_FOUND). An
// installed driver of the same name and version is replaced.
BOOL AddPrinterDriver(const char* pName, DWORD Level, const DRIVER_INFO_3* pDriverInfo);
BOOL AddPrinterDriver(const char* pName, DWORD Level, const DRIVER_INFO_6* pDriverInfo);
// Every version of the driver in the environment. ERROR_UNKNOWN_PRINTER_DRIVER when it is not
// installed, ERROR_PRINTER_DRIVER_IN_USE while a printer uses it.
BOOL DeletePrinterDriver(const char* pName, const char* pEnvironment, std::string_view pDriverName);

// Level 1: the driver folder of the environment (empty: this machine's), created when
// missing: on the NT family <system folder>\spool\drivers\w32x86 ("Windows NT x86") or ...\win40
// ("Windows 4.0"); on the 9x family the system folder itself ("Windows 4.0" only).
BOOL GetPrinterDriverDirectory(const char* pName, const char* pEnvironment, DWORD Level,
                               std::string* pDriverDirectory);

// Level 2 only. ERROR_PRINTER_ALREADY_EXISTS, ERROR_UNKNOWN_PRINTER_DRIVER (no such driver
// for this machine's environment), ERROR_UNKNOWN_PORT (no monitor has the port and it is not
// one of LPT1: to LPT3:, COM1: to COM4:, FILE:), ERROR_INVALID_PRINTER_NAME (empty, or holding
// "\" or ","). The handle returned is open with PRINTER_ALL_ACCESS.
HANDLE AddPrinter(const char* pName, DWORD Level, const PRINTER_INFO_2* pPrinter);
// ERROR_INVALID_PRINTER_NAME when there is no such printer. pDefault null asks for
// PRINTER_ACCESS_USE; administering access needs administrative rights.
BOOL OpenPrinter(std::string_view pPrinterName, HANDLE* phPrinter,
                 const PRINTER_DEFAULTS* pDefault);
BOOL ClosePrinter(HANDLE hPrinter);
// Needs a handle opened for administering. Jobs still queued for the printer are dropped
// (and logged) when their turn comes.
BOOL DeletePrinter(HANDLE hPrinter);

// The local printers, with the device names as their keys spell them. Levels 1, 2 and 4;
// the records hold what the level holds (1 and 4: the name and, for 4, the attributes).
BOOL EnumPrinters(DWORD Flags, const char* Name, DWORD Level,
                  std::vector<PRINTER_INFO_2>* printers);

// A document on an open printer: its data is gathered and queued as one job at
// EndDocPrinter. StartDocPrinter returns the job's identifier (0 on failure).
DWORD StartDocPrinter(HANDLE hPrinter, DWORD Level, const DOC_INFO_1* pDocInfo);
BOOL StartPagePrinter(HANDLE hPrinter);
BOOL WritePrinter(HANDLE hPrinter, const void* pBuf, DWORD cbBuf, DWORD* pcWritten);
BOOL EndPagePrinter(HANDLE hPrinter);
BOOL EndDocPrinter(HANDLE hPrinter);
BOOL AbortPrinter(HANDLE hPrinter);

// Level 1 only. The jobs of the open printer, queued or printing, in the order they print,
// from position FirstJob (0: the first), at most NoJobs of them.
BOOL EnumJobs(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level,
              std::vector<JOB_INFO_1>* jobs);
// Level 0 with JOB_CONTROL_DELETE or JOB_CONTROL_CANCEL only (else ERROR_INVALID_PARAMETER):
// the job leaves the printer's queue and never reaches its port; a job that is printing is
// stopped with its port monitor's program and everything that program started. Returns once
// the spooler's process has done it. ERROR_INVALID_PARAMETER when the printer has no such job.
BOOL SetJob(HANDLE hPrinter, DWORD JobId, DWORD Level, const void* pJob, DWORD Command);

} // namespace win
