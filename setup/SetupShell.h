#pragma once

// What every road of the setup program uses: where the printer product is installed, where
// the running program lies, the setup log, and the two ways the program starts others.

#include <string>

namespace setup {

// The HKEY_LOCAL_MACHINE value "Path" of "Software\Zintor" as stored, read on every call;
// "c:\" when the key or the value is missing, empty or larger than 10,000 bytes.
std::string GetInstallDir();

// The folder of the running setup program, without a trailing backslash.
std::string GetModuleDir();

// Appends "<%m-%d-%y: %H:%M><message>" and CR LF to SetupLogFile(GetInstallDir()); a line
// that cannot be written is lost without notice.
void WriteSetupLog(const std::string& message);
// The setup log under an install root: installDir + "zintor\res\drivedir\setup.log".
std::string SetupLogFile(const std::string& installDir);

// True when both hives open; otherwise says, in a message box, which hive is damaged or
// cannot be read: every road would then fail half-way, each step without a word.
bool RegistryUsable();

// The settings file of the printer product under an install root.
std::string SettingsFile(const std::string& installDir);

// Starts a command line (Windows rules, never a shell) in a new process group with the
// program's environment and folder, without waiting: hidden, or shown as the program
// shows itself by default. False when it could not be started.
bool StartHidden(const std::string& commandLine);
bool StartProcess(const std::string& commandLine);

} // namespace setup
