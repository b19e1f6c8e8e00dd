// The uninstall road: one run on the NT family, two with a reboot between them on 9x.

#include "Uninstall.h"

#include "SetupFixture.h"
#include "files/Files.h"
#include "machine/MachineSettings.h"
#include "system/Services.h"

namespace setup::test {
namespace {

using win::machine::WindowsVersion;

// The last box of an uninstall finished on the NT family; the tests compare it whole, so its text
// and the product's must change together.
const char* const kNtClosing = "Please uninstall Edrovan if it is on your system and then delete "
                               "c:\\zintor and its contents from your computer to fully uninstall "
                               "zintor.";
// The 9x closing box differs only in naming the folder relatively, as ..\zintor.
const char* const k9xClosing = "Please uninstall Edrovan if it is on your system and then delete "
                               "..\\zintor and its contents from your computer to fully uninstall "
                               "zintor.";
// Shown instead of the closing box at the end of the first of the two 9x runs.
const char* const kReboot = "Please reboot to fully remove the ZINTOR Printer Driver";

class Uninstall : public SetupFixture {
protected:
    // Installs on the chosen Windows, then deletes the setup log and forgets the boxes, so
    // logLines and boxTexts afterwards hold only what the uninstall adds.
    void installOn(WindowsVersion windows, const std::string& root = "C:\\") {
        useWindows(windows);
        layDownProduct(root);
        setSetting("Quiet", "1");
        runSetup();
        ASSERT_TRUE(printerInstalled());
        win::DeleteFile(productFolder_ + "res\\drivedir\\setup.log");
        boxes_.clear();
    }
    // Asks the service manager for the spooler's state; true only for SERVICE_RUNNING, so a
    // spooler still starting or stopping counts as not running.
    bool spoolerRunning() {
        win::SC_HANDLE manager = win::OpenSCManager(nullptr, nullptr, win::SC_MANAGER_CONNECT);
        win::SC_HANDLE service = win::OpenService(manager, "Spooler", win::SERVICE_QUERY_STATUS);
        win::SERVICE_STATUS status;
        win::QueryServiceStatus(service, &status);
        win::CloseServiceHandle(service);
        win::CloseServiceHandle(manager);
        return status.dwCurrentState == win::SERVICE_RUNNING;
    }
    // The Drivers key of one print environment: "Windows 4.0" gives kPrint +
    // "\Environments\Windows 4.0\Drivers".
    std::string drivers(const std::string& environment) const {
        return std::string(kPrint) + "\\Environments\\" + environment + "\\Drivers";
    }
};

TEST_F(Uninstall, OnXpRemovesPrinterDriverMonitorAndEntryInOneRunAndLeavesTheFiles) {
    installOn(WindowsVersion::XP, "C:\\Apps\\");
    runSetup("uninstall");
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Are your sure you want to uninstall zintor?",
                                                    kNtClosing}));
    EXPECT_TRUE(logLines().empty());
    EXPECT_FALSE(printerInstalled());
    EXPECT_FALSE(keyExists(kPrinterKey));
    EXPECT_FALSE(keyExists(drivers("Windows NT x86") + "\\Version-3\\ZINTOR Printer Driver"));
    EXPECT_FALSE(keyExists(kMonitorKey));
    EXPECT_FALSE(keyExists(kEntryKey));
    // The last broadcast is the shell's notice that the uninstall entry went.
    EXPECT_EQ(broadcasts().back(), "SHChangeNotify\t0x0000001A\t0x0000");
    EXPECT_TRUE(spoolerRunning());
    // Only registry records go: the monitor DLL, the driver file and the product's settings file
    // stay on disk.
    EXPECT_TRUE(content(systemDir() + "vexmon.dll"));
    EXPECT_TRUE(content(driverDir() + "pscript5.dll"));
    EXPECT_TRUE(content(productFolder_ + "res\\zintor.ini"));
}

TEST_F(Uninstall, OnWindows98TakesTwoRunsWithARebootBetween) {
    installOn(WindowsVersion::Win98);
    // The first run deletes printer, driver and monitor, keeps the entry, records the run in the
    // setting Uninstall and asks for a reboot instead of closing.
    runSetup("uninstall");
    EXPECT_EQ(boxTexts(),
              (std::vector<std::string>{"Are your sure you want to uninstall zintor?", kReboot}));
    // The driver's deletion took its key already.
    EXPECT_EQ(logLines(), std::vector<std::string>{"RegDeleteKey Windows 4.0 return: 2"});
    EXPECT_FALSE(printerInstalled());
    EXPECT_FALSE(keyExists(drivers("Windows 4.0") + "\\ZINTOR Printer Driver"));
    EXPECT_FALSE(keyExists(kMonitorKey));
    EXPECT_TRUE(keyExists(kEntryKey));
    EXPECT_EQ(setting("Uninstall"), "1");

    // The reboot ends the spooler's process and frees its files before the second run.
    reboot();
    boxes_.clear();
    runSetup("uninstall");
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Are your sure you want to uninstall zintor?",
                                                    k9xClosing}));
    // The log was not deleted between the runs, so the first run's line leads; the driver and
    // monitor are already gone, so their deletions fail.
    EXPECT_EQ(logLines(), (std::vector<std::string>{
                              "RegDeleteKey Windows 4.0 return: 2", "DeletePrinterDriver: 1797",
                              "DeleteMonitor: 3000", "RegDeleteKey Windows 4.0 return: 2"}));
    EXPECT_FALSE(keyExists(kEntryKey));
    EXPECT_EQ(setting("Uninstall"), "1");
}

TEST_F(Uninstall, SilentlyOnWindows98KeepsTheEntryAndRecordsTheRun) {
    installOn(WindowsVersion::WinME);
    // Called directly with true: no question and no closing box, and like the first 9x run it
    // keeps the entry, here on Windows ME.
    UninstallPrinter(true);
    EXPECT_TRUE(boxes_.shown().empty());
    EXPECT_FALSE(printerInstalled());
    EXPECT_TRUE(keyExists(kEntryKey));
    EXPECT_EQ(setting("Uninstall"), "1");
}

// No install ran, so there is no printer; the failing driver and monitor deletions are logged,
// with no line for the printer itself.
TEST_F(Uninstall, WithoutThePrinterLogsOnlyWhatReallyFailed) {
    useWindows(WindowsVersion::NT4);
    // Maps drive D to a folder of the test machine, so the product can be laid down under D:\.
    win::machine::setSetting("drive.D", (machine_.path() / "drive_d").string());
    std::filesystem::create_directories(machine_.path() / "drive_d");
    layDownProduct("D:\\");
    // With false no question is asked: the only box is the closing one.
    UninstallPrinter(false);
    EXPECT_EQ(logLines(),
              (std::vector<std::string>{"DeletePrinterDriver: 1797", "DeleteMonitor: 3000"}));
    // The closing text names c:\zintor, wherever the product is.
    EXPECT_EQ(boxTexts(), std::vector<std::string>{kNtClosing});
    EXPECT_TRUE(spoolerRunning());
}

TEST_F(Uninstall, WithoutAdministrativeRightsSaysSoAndKeepsTheEntryForARunWithThem) {
    installOn(WindowsVersion::XP);
    // Each of the three spooler calls then fails with the same code, and the rights box takes the
    // closing box's place.
    win::machine::setAdministrator(false);
    runSetup("uninstall");
    EXPECT_EQ(logLines(), (std::vector<std::string>{"OpenPrinter: 5", "DeletePrinterDriver: 5",
                                                    "DeleteMonitor: 5"}));
    EXPECT_EQ(boxTexts(),
              (std::vector<std::string>{
                  "Are your sure you want to uninstall zintor?",
                  "Your user account does not have administrative rights and cannot remove the "
                  "ZINTOR printer from this computer. Please obtain administrative rights and run "
                  "the uninstall again."}));
    EXPECT_TRUE(printerInstalled());
    // The entry stays, so the uninstall can be run again once the account has the rights.
    EXPECT_TRUE(keyExists(kEntryKey));

    win::machine::setAdministrator(true);
    boxes_.clear();
    runSetup("uninstall");
    EXPECT_EQ(boxTexts().back(), kNtClosing);
    EXPECT_FALSE(printerInstalled());
    EXPECT_FALSE(keyExists(kEntryKey));
}

TEST_F(Uninstall, TheSpoolerRestartWaitsForASlowSpoolerAndLeavesItRunning) {
    // The test machine makes the spooler's state changes take 1200 ms, longer than the half second
    // ruled out below.
    win::machine::setSetting("service.Spooler.pending-ms", "1200");
    layDownProduct();
    // Started again after a blind half second, the spooler would still be stopping.
    EXPECT_TRUE(RestartSpooler());
    EXPECT_TRUE(spoolerRunning());
    EXPECT_TRUE(logLines().empty());
}

} // namespace
} // namespace setup::test
