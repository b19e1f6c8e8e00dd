// Installing over an older installation whose monitor DLL the spooler still holds.

#include "SetupFixture.h"
#include "files/Files.h"
#include "registry/Registry.h"

#include <algorithm>

namespace setup::test {
namespace {

using win::machine::WindowsVersion;

// Sets up an older installation whose monitor DLL differs in size from the payload's and is held
// by the spooler, then clears log, boxes and pauses so a test sees only the upgrade run.
class Upgrade : public SetupFixture {
protected:
    // An older version of the product: its monitor DLL of another size, loaded by the spooler.
    void installOlderVersion(WindowsVersion windows, const std::string& dll) {
        useWindows(windows);
        layDownProduct();
        setSetting("Quiet", "1");
        // The payload's DLL as shipped; it is put back after the install and kept in newDll_ for
        // comparison.
        const std::string newer = *content(payload(dll));
        // One line more gives the installed build another size; the same-size case is its own
        // test.
        ASSERT_TRUE(win::WriteWholeFile(payload(dll), newer + "; an older build\n"));
        runSetup();
        ASSERT_TRUE(printsAPdf()); // the spooler now holds the DLL
        ASSERT_TRUE(win::IsFileHeld(systemDir() + dll));
        // Put back so the next runSetup finds the newer DLL in the payload.
        ASSERT_TRUE(win::WriteWholeFile(payload(dll), newer));
        newDll_ = newer;
        win::DeleteFile(productFolder_ + "res\\drivedir\\setup.log");
        boxes_.clear();
        pauses_.clear();
    }
    std::string newDll_;
};

TEST_F(Upgrade, Windows98RemovesAnOlderVersionAndAsksForARebootBeforeInstallingIt) {
    installOlderVersion(WindowsVersion::Win98, "vexmon95.dll");
    // Deleted so the copy can be checked: it is still missing after the first run.
    win::DeleteFile(driverDir() + "gs.PPD");
    runSetup();
    EXPECT_EQ(boxTexts(), std::vector<std::string>{
                              "In order to upgrade zintor you must reboot and then re-run setup."});
    EXPECT_EQ(logLines(), (std::vector<std::string>{"is_winnt = FALSE", "is_win4 = TRUE",
                                                    "RegDeleteKey Windows 4.0 return: 0"}));
    EXPECT_FALSE(printerInstalled());
    EXPECT_FALSE(keyExists(kMonitorKey));
    EXPECT_FALSE(keyExists(std::string(kPrint) +
                           "\\Environments\\Windows 4.0\\Drivers\\ZINTOR Printer Driver"));
    // Nothing new was copied.
    EXPECT_NE(content(systemDir() + "vexmon95.dll"), newDll_);
    EXPECT_FALSE(content(driverDir() + "gs.PPD"));

    // After the reboot nothing holds the old DLL, and the second run installs without a box.
    reboot();
    boxes_.clear();
    runSetup();
    EXPECT_TRUE(boxes_.shown().empty());
    EXPECT_EQ(content(systemDir() + "vexmon95.dll"), newDll_);
    EXPECT_TRUE(printsAPdf());
}

// A second install of the same version while the spooler holds its DLL: no reboot is asked, the
// copy fails, and adding monitor and printer again fails and is logged.
TEST_F(Upgrade, Windows98WithAHeldDllOfTheSameSizeRegistersEverythingAgain) {
    useWindows(WindowsVersion::Win98);
    layDownProduct();
    runSetup();
    ASSERT_TRUE(printsAPdf());
    runSetup();
    const auto lines = logLines();
    // Skips the first install's three lines, so the slice holds the second run only.
    const std::vector<std::string> second(lines.begin() + 3, lines.end());
    EXPECT_EQ(second,
              (std::vector<std::string>{"is_winnt = FALSE", "is_win4 = TRUE",
                                        "CopyFile OutFile.Open Failed: " + payload("vexmon95.dll"),
                                        "Printer Driver Directory: C:\\WINDOWS\\SYSTEM",
                                        "AddMonitor: 3006", "AddPrinter: 1802"}));
    EXPECT_TRUE(boxes_.shown().empty());
    EXPECT_TRUE(printsAPdf());
}

// The older version is uninstalled without a box, which frees the DLL, and the newer one is
// installed in the same run.
TEST_F(Upgrade, XpRemovesTheOlderInstallationSilentlyAndInstallsOnceTheDllIsFree) {
    installOlderVersion(WindowsVersion::XP, "vexmon.dll");
    runSetup();
    EXPECT_TRUE(boxes_.shown().empty());
    // The silent uninstall told the shell that its entry went; the install wrote it again.
    EXPECT_EQ(broadcasts(), std::vector<std::string>{"SHChangeNotify\t0x0000001A\t0x0000"});
    EXPECT_TRUE(keyExists(kEntryKey));
    // The log gives the driver folder without the trailing backslash that driverDir carries, so
    // its last character is cut.
    EXPECT_EQ(logLines(),
              (std::vector<std::string>{"is_winnt = TRUE", "is_win4 = TRUE",
                                        "Printer Driver Directory: " +
                                            driverDir().substr(0, driverDir().size() - 1)}));
    EXPECT_EQ(content(systemDir() + "vexmon.dll"), newDll_);
    EXPECT_TRUE(printsAPdf());
}

TEST_F(Upgrade, XpWithTheDllStillHeldAfterTheUninstallAsksForARebootAndRights) {
    installOlderVersion(WindowsVersion::XP, "vexmon.dll");
    // A second hold on the DLL outlasts the uninstall, so the new DLL cannot replace it.
    win::FileHold otherProgram(systemDir() + "vexmon.dll");
    runSetup();
    EXPECT_EQ(boxTexts(), std::vector<std::string>{
                              "In order to upgrade zintor you must reboot and re-run setup. Note: "
                              "Administrative privileges may also be necessary."});
    // The uninstall already ran: printer, entry and monitor are gone and nothing was installed in
    // their place.
    EXPECT_FALSE(printerInstalled());
    EXPECT_FALSE(keyExists(kEntryKey));
    EXPECT_FALSE(keyExists(kMonitorKey));
}

// Without the new monitor DLL in the payload the run stops at its check: the installed DLL and
// printer stay, and the reason is the log's last line.
TEST_F(Upgrade, APayloadWithoutTheNewMonitorDllChangesNothing) {
    layDownProduct();
    runSetup();
    const std::string installed = *content(systemDir() + "vexmon.dll");
    reboot(); // nothing holds the old DLL now: only the check keeps it
    ASSERT_TRUE(win::DeleteFile(payload("vexmon.dll")));
    runSetup();
    EXPECT_EQ(logLines().back(), "Monitor DLL missing from the payload: " + payload("vexmon.dll"));
    EXPECT_EQ(content(systemDir() + "vexmon.dll"), installed);
    EXPECT_TRUE(printerInstalled());
}

// The driver's file is deleted from payload and driver folder so adding the driver fails; the
// printer already installed keeps its driver record.
TEST_F(Upgrade, ADriverStepThatFailsLeavesTheInstalledPrinterItsDriver) {
    layDownProduct();
    setSetting("Quiet", "1");
    runSetup();
    reboot(); // the spooler lets go of the monitor DLL: the key clean-up runs
    ASSERT_TRUE(win::DeleteFile(payload("pscript5.dll")));
    ASSERT_TRUE(win::DeleteFile(driverDir() + "pscript5.dll"));
    boxes_.clear();
    runSetup();
    const auto lines = logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "AddPrinterDriver: 126"), lines.end());
    EXPECT_EQ(boxTexts().size(), 1u); // error 126
    EXPECT_TRUE(printerInstalled());
    // The printer's record still names the driver, and the level-six driver key remains.
    EXPECT_EQ(value(kPrinterKey, "Printer Driver"), Sz("ZINTOR Printer Driver"));
    EXPECT_TRUE(keyExists(std::string(kPrint) + kNtLevelSixDriverKey));
    EXPECT_TRUE(printsAPdf());
}

// The clean-up before the install deletes a key only when it has no subkeys.
TEST_F(Upgrade, TheNtKeyCleanUpDeletesOnlyKeysWithoutSubkeys) {
    layDownProduct();
    const std::string printers = std::string(kPrint) + "\\Printers";
    // A key with a value but no subkeys: deleted.
    win::registry::writeString(win::HKEY_LOCAL_MACHINE, printers + "\\ZINTOR,0", "Name", "old");
    // A subkey under the printer's key keeps that key from deletion.
    win::registry::writeString(win::HKEY_LOCAL_MACHINE, printers + "\\ZINTOR\\PrinterDriverData",
                               "Old", "x");
    win::registry::writeString(
        win::HKEY_LOCAL_MACHINE,
        std::string(kPrint) +
            "\\Environments\\Windows NT x86\\Drivers\\Version-2\\ZINTOR Printer Driver",
        "Old", "x");
    runSetup();
    EXPECT_FALSE(keyExists(printers + "\\ZINTOR,0"));
    EXPECT_FALSE(
        keyExists(std::string(kPrint) +
                  "\\Environments\\Windows NT x86\\Drivers\\Version-2\\ZINTOR Printer Driver"));
    // Left by the plain deletion, so the printer cannot be added over it.
    EXPECT_TRUE(keyExists(printers + "\\ZINTOR\\PrinterDriverData"));
    EXPECT_EQ(logLines().back(), "AddPrinter: 1802");
}

} // namespace
} // namespace setup::test
