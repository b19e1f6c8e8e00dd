#pragma once

// A fresh machine of a chosen Windows with the printer product laid down by its own
// installer, on which the setup program's roads run in this process: its pauses recorded
// instead of waited, its message boxes answered by a script, its pages recorded, and the
// running program taken to lie in the product folder, as setup.exe does.

#include "machine/MachineSettings.h"
#include "machine/WinTypes.h"
#include "testsupport/TestMachine.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace setup::test {

inline constexpr const char* kPrint = "SYSTEM\\CurrentControlSet\\Control\\Print";
inline constexpr const char* kPrinterKey =
    "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\ZINTOR";
inline constexpr const char* kMonitorKey =
    "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\ZINTOR Monitor";
inline constexpr const char* kPortKey =
    "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\ZINTOR Monitor\\Ports\\ZINTORPORT";
inline constexpr const char* kEntryKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zintor";

// The driver records of the three levels a road may write, under kPrint.
inline constexpr const char* kNineXDriverKey =
    "\\Environments\\Windows 4.0\\Drivers\\ZINTOR Printer Driver";
inline constexpr const char* kNtLevelFourDriverKey =
    "\\Environments\\Windows NT x86\\Drivers\\Version-2\\ZINTOR Printer Driver";
inline constexpr const char* kNtLevelSixDriverKey =
    "\\Environments\\Windows NT x86\\Drivers\\Version-3\\ZINTOR Printer Driver";

struct RegValue {
    win::DWORD type = 0;
    std::string bytes;
    bool operator==(const RegValue&) const = default;
};
RegValue Sz(const std::string& text); // with its terminating zero
RegValue Dword(win::DWORD value);
RegValue Binary(const std::string& bytes);
void PrintTo(const RegValue& value, std::ostream* os);

class SetupFixture : public ::testing::Test {
protected:
    SetupFixture();
    ~SetupFixture() override;

    // The product under the install root (a Windows folder ending with "\"), recorded in the
    // registry as its installer does.
    void layDownProduct(const std::string& installRoot = "C:\\");
    void useWindows(win::machine::WindowsVersion version);
    // A key of the section "Parameters" of the settings file; nothing removes it.
    void setSetting(const std::string& key, const std::optional<std::string>& value);
    std::string setting(const std::string& key) const;

    // The setup program's start with this argument text.
    void runSetup(const std::string& arguments = "");

    // The log's lines, each checked for its time stamp and given without it.
    std::vector<std::string> logLines() const;
    std::vector<std::string> boxTexts() const;
    // Pages opened and wizards started, as the shell recorded them.
    std::vector<std::string> shellLines() const;
    std::vector<std::string> broadcasts() const;

    std::optional<RegValue> value(const std::string& key, const std::string& name) const;
    // The values of a key in the order they were first written.
    std::vector<std::string> valueNames(const std::string& key) const;
    bool keyExists(const std::string& key) const;

    std::string payload(const std::string& name) const; // a Windows path
    std::optional<std::string> content(const std::string& windowsPath) const;
    std::string systemDir() const; // with its trailing backslash
    std::string driverDir() const; // with its trailing backslash
    bool printerInstalled() const; // as the spooler lists its printers
    // Prints a PostScript page to "ZINTOR"; true when the product made its PDF.
    bool printsAPdf(const std::string& document = "page");
    // What a reboot does to the machine: the spooler's process ends and lets go of its files.
    void reboot();
    void stopSpooler();

    zq::test::TestMachine machine_;
    win::HeadlessMessageBoxes boxes_;
    std::vector<win::DWORD> pauses_;
    std::string installRoot_;
    std::string productFolder_;
    // Called at each pause instead of waiting: what a test does while the road waits.
    std::function<void(win::DWORD)> onPause_;
};

} // namespace setup::test
