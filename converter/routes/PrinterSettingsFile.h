#pragma once

// The printer product's settings file (section "Parameters") as the server reads and writes
// it: where it lies, whether the product is installed, the load at construction, the save
// before each job, the backup and restore around a batch, and the "Lock" marker. The values
// themselves live in the object's PrinterSettings; this class only moves them.

#include "InstalledPrinters.h"
#include "PrinterSettings.h"

#include <functional>
#include <string>

namespace win {
class zqRegistry;
}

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

    void LoadPrinterSettings();
    // True when the file was saved.
    bool SavePrinterSettings();

    void BackupPrinterSettings();
    // Only when the last backup was made by this object and succeeded.
    void RestorePrinterSettings();
    std::string BackupPath() const;
    bool BackupMade() const { return backupMade_; }

    // "TRUE" or "FALSE" in the current key.
    void SetLock(bool value);

private:
    win::zqRegistry& registry_;
    PrinterSettings& settings_;
    PrinterListSource printers_;
    ProcessExit exit_;
    bool backupMade_ = false;
};

} // namespace zintor
