#pragma once

// The printer product's settings file (section "Parameters") as the server reads and writes
// it: where it lies, whether the product is installed, the load at construction, the save
// before each job, the backup and restore around a batch, and the "Lock" marker. The values
// themselves live in the object's PrinterSettings; this class only moves them.

#include "core/PrinterSettings.h"
#include "machine/WinTypes.h"
#include "routes/InstalledPrinters.h"

#include <functional>
#include <map>
#include <string>

namespace win {
class zqIniFile;
class zqRegistry;
} // namespace win

namespace zintor {

// Ends the process at once; tests put a recorder in its place.
using ProcessExit = std::function<void()>;

inline constexpr const char* kSettingsSection = "Parameters";
inline constexpr const char* kPrinterName = "ZINTOR";

class PrinterSettingsFile {
public:
    // The registry component's current key must be the server's own key (SetLock writes
    // there).
    PrinterSettingsFile(win::zqRegistry& registry, PrinterSettings& settings);

    void SetPrinterListSource(PrinterListSource source) { printers_ = std::move(source); }
    void SetProcessExit(ProcessExit exit) { exit_ = std::move(exit); }

    // "Path" of HKEY_LOCAL_MACHINE "Software\zintor" followed directly by the file's place
    // under it: no separator is added.
    std::string GetPrinterIniPath();
    // Records SettingsPath; true when the file is there and a printer is named exactly
    // "ZINTOR".
    bool IsPrinterInstalled();
    // The constructor's check: "EndProcessExe" first, then IsPrinterInstalled. Stores and
    // returns FullInstalled.
    bool ComputeFullInstalled();

    // Texts that are not UTF-8 in the file are read as Windows-1252.
    void LoadPrinterSettings();
    // True when the file was saved. A text read as Windows-1252 and not changed since is
    // written back byte for byte.
    bool SavePrinterSettings();

    void BackupPrinterSettings();
    // Only when the last backup was made by this object and succeeded.
    void RestorePrinterSettings();
    std::string BackupPath() const;
    bool BackupMade() const { return backupMade_; }

    // "TRUE" or "FALSE" in the current key.
    void SetLock(bool value);

    // After a server that died in the middle of a batch ("Lock" still "TRUE"): the settings
    // file is put back from the backup that batch made when that reads as a settings file of
    // the printer; otherwise the file is kept and what the batch set for its jobs is cleared.
    // "Lock" becomes "FALSE"; the server's log says what was done. The caller holds the
    // machine's batch mutex, so no live batch holds "Lock".
    void RestoreAbandonedBatch();

private:
    void WriteText(win::zqIniFile& ini, const char* key, const std::string& value) const;

    win::zqRegistry& registry_;
    PrinterSettings& settings_;
    PrinterListSource printers_;
    ProcessExit exit_;
    bool backupMade_ = false;
    // The text keys that were not UTF-8 in the file: key -> (text, bytes as read).
    std::map<std::string, std::pair<std::string, std::string>> asRead_;
};

} // namespace zintor
