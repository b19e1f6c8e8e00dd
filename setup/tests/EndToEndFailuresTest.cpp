// The setup program as a user runs it, a process of its own, on fresh machines where it
// cannot do its job: it tells the user so, leaves nothing that cannot be uninstalled, and
// still ends with exit code 0, as callers of the Windows program rely on.

#include "SetupFixture.h"
#include "files/Files.h"
#include "machine/MachineSettings.h"
#include "printer/ProductInstaller.h"
#include "registry/Registry.h"
#include "spooler/PrintQueue.h"
#include "system/HostProcess.h"
#include "system/Shell.h"
#include "testsupport/TestMachine.h"
#include "ui/MessageBox.h"

#include <chrono>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using win::machine::WindowsVersion;

using setup::test::kEntryKey;
using setup::test::kMonitorKey;
using setup::test::kPrinterKey;

// Each test gets a fresh test machine through machine_. Shell opens are recorded instead of
// performed, and on teardown the spooler process must end within 30 seconds.
class RealSetupThatCannotDoItsJob : public ::testing::Test {
protected:
    RealSetupThatCannotDoItsJob() { win::machine::setSetting("shell.open", "record"); }
    ~RealSetupThatCannotDoItsJob() override { EXPECT_TRUE(win::spooler::EndSpoolerProcess(30s)); }

    void layDownProduct(bool quiet = false) {
        // Every test here runs on Windows XP. quiet is passed on as the product installer's
        // quietSetup option.
        win::machine::setWindowsVersion(WindowsVersion::XP);
        zq::printer::InstallOptions options;
        options.programs.setup = ZQ_SETUP_PROGRAM;
        options.quietSetup = quiet;
        product_ = zq::printer::installProduct(options);
    }

    // The product's setup.exe, as the uninstall entry names it, without a display.
    void runSetup(const std::vector<std::string>& arguments = {}) {
        win::host::SpawnRequest request;
        // The Windows path of setup.exe in the product folder is mapped to a host path so that it
        // can be spawned. product_ ends in a backslash.
        request.argv = {win::HostPath(product_ + "setup.exe")->string()};
        request.argv.insert(request.argv.end(), arguments.begin(), arguments.end());
        // Without a display, message boxes are recorded, and boxTexts reads them back.
        request.env["ZQ_UI"] = "headless";
        const pid_t pid = win::host::spawn(request);
        ASSERT_GT(pid, 0);
        // The wait lasts up to 60,000 ms. Exit code 0 is expected even in the failures below.
        EXPECT_EQ(win::host::waitChild(pid, 60000), 0) << "setup did not end with exit code 0";
    }

    static std::vector<std::string> boxTexts() {
        std::vector<std::string> texts;
        for (const auto& box : win::RecordedMessageBoxes())
            texts.push_back(box.text);
        return texts;
    }

    // Only keys under HKEY_LOCAL_MACHINE are looked up.
    static bool keyExists(const std::string& key) {
        return win::registry::keyExists(win::HKEY_LOCAL_MACHINE, key);
    }

    std::string payload(const std::string& name) const {
        return product_ + "res\\drivedir\\" + name;
    }

    zq::test::TestMachine machine_;
    std::string product_;
};

TEST_F(RealSetupThatCannotDoItsJob, GivesTheRpcMessageAndPageWhenTheSpoolerIsOutOfReach) {
    // With the Spooler service stopped, setup may show only the message about the remote procedure
    // call service. It must open the page from the payload folder and leave neither a monitor key
    // nor an uninstall entry.
    win::machine::setSetting("service.Spooler", "stopped");
    layDownProduct();
    ASSERT_NO_FATAL_FAILURE(runSetup());
    EXPECT_EQ(boxTexts(), std::vector<std::string>{
                              "Setup has determined that you need to manually configure ZINTOR due "
                              "to the settings of your Remote Procedure Call service. Instructions "
                              "will follow."});
    EXPECT_EQ(win::RecordedShellLines("shell-open.log"),
              std::vector<std::string>{"open\tC:\\zintor\\res\\drivedir\\rpcinaccessible.html"});
    EXPECT_FALSE(keyExists(kMonitorKey));
    EXPECT_FALSE(keyExists(kEntryKey));
}

// A quiet install with rights is followed by an uninstall without them. Only two boxes may appear:
// the confirmation and the refusal. The refusal lacks the closing words of the success message,
// and the printer and entry both stay.
TEST_F(RealSetupThatCannotDoItsJob, SaysWhenTheUninstallIsRefusedForWantOfRights) {
    layDownProduct(true);
    ASSERT_NO_FATAL_FAILURE(runSetup());
    ASSERT_TRUE(keyExists(kPrinterKey));
    win::machine::setAdministrator(false);
    ASSERT_NO_FATAL_FAILURE(runSetup({"uninstall"}));
    const auto texts = boxTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Are your sure you want to uninstall zintor?");
    EXPECT_NE(texts[1].find("does not have administrative rights"), std::string::npos);
    EXPECT_EQ(texts[1].find("to fully uninstall"), std::string::npos);
    EXPECT_TRUE(keyExists(kPrinterKey));
    EXPECT_TRUE(keyExists(kEntryKey));
}

TEST_F(RealSetupThatCannotDoItsJob, SaysWhenADataFileIsMissingAndCanStillBeUninstalled) {
    // Each missing data file gets a new TestMachine, and shell recording is switched on again for
    // it.
    for (const char* missing : {"fontsub.tbl", "printerdata5.dat", "dfdevmdnt5.dat"}) {
        zq::test::TestMachine fresh;
        win::machine::setSetting("shell.open", "record");
        layDownProduct();
        // The file is removed from the laid-down payload before setup runs.
        ASSERT_TRUE(win::DeleteFile(payload(missing)));
        ASSERT_NO_FATAL_FAILURE(runSetup());
        const auto texts = boxTexts();
        ASSERT_EQ(texts.size(), 1u) << missing;
        EXPECT_TRUE(texts[0].starts_with("Setup could not complete the installation of ZINTOR"))
            << texts[0];
        EXPECT_NE(texts[0].find("C:\\zintor\\res\\drivedir\\setup.log"), std::string::npos);
        // The failed install still leaves a printer, and its uninstall entry names setup.exe in
        // quotes followed by "uninstall", so the user can remove it.
        ASSERT_TRUE(keyExists(kPrinterKey)) << missing;

        std::string command;
        ASSERT_TRUE(win::registry::readString(win::HKEY_LOCAL_MACHINE, kEntryKey, "UninstallString",
                                              &command))
            << missing;
        EXPECT_EQ(command, "\"" + product_ + "setup.exe\" uninstall");
        ASSERT_NO_FATAL_FAILURE(runSetup({"uninstall"}));
        EXPECT_FALSE(keyExists(kPrinterKey)) << missing;
        // The spooler is ended on each pass, before the next case starts.
        EXPECT_TRUE(win::spooler::EndSpoolerProcess(30s));
    }
}

TEST_F(RealSetupThatCannotDoItsJob, LeavesNoPrinterWithoutItsDriverWhenTheUpgradeFails) {
    layDownProduct(true);
    ASSERT_NO_FATAL_FAILURE(runSetup());
    // The spooler lets go of the monitor, as after a restart: the upgrade's key clean-up runs.
    ASSERT_TRUE(win::spooler::EndSpoolerProcess(30s));
    // The driver DLL is deleted from both the payload and the system's driver folder, so the
    // second install's driver step cannot find it.
    ASSERT_TRUE(win::DeleteFile(payload("pscript5.dll")));
    ASSERT_TRUE(
        win::DeleteFile(win::GetSystemDirectory() + "\\spool\\drivers\\w32x86\\pscript5.dll"));
    ASSERT_NO_FATAL_FAILURE(runSetup());
    EXPECT_EQ(boxTexts().size(), 1u); // error 126, with the support address
    std::string driver;
    // The printer must still name a driver whose Version-3 key exists. Because the printer was
    // live, the upgrade kept its driver key when the new driver could not be added.
    ASSERT_TRUE(
        win::registry::readString(win::HKEY_LOCAL_MACHINE, kPrinterKey, "Printer Driver", &driver));
    EXPECT_TRUE(keyExists("SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows NT "
                          "x86\\Drivers\\Version-3\\" +
                          driver));
}

} // namespace
