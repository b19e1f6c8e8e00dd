// The install road's steps where they fail or decide: the copy, a second install, the rights,
// the PostScript driver, the driver's errors 126 and 1722, the driver data, the completion.

#include "Completion.h"
#include "Payload.h"
#include "PrinterDriver.h"
#include "SetupFixture.h"
#include "files/Files.h"
#include "registry/Registry.h"
#include "system/ServiceProcess.h"

#include <filesystem>

namespace setup::test {
namespace {

using win::machine::WindowsVersion;

// The fixture lays down the product when it is constructed, so each test starts from a product
// folder. ntDrivers_ holds the driver folder as the log prints it.
class InstallSteps : public SetupFixture {
protected:
    InstallSteps() {
        layDownProduct();
        const std::string folder = driverDir();
        // driverDir() ends in a separator, and dropping the last character gives the logged form:
        // "X\" becomes "X".
        ntDrivers_ = folder.substr(0, folder.size() - 1);
    }
    // ASSERT inside a void helper returns only from the helper, and the test goes on.
    void removeFromPayload(const std::string& name) { ASSERT_TRUE(win::DeleteFile(payload(name))); }
    // The lines every install on the NT family logs first.
    std::vector<std::string> firstLines() const {
        // These three lines open the log of every install on the NT family, before any failure is
        // logged.
        return {"is_winnt = TRUE", "is_win4 = TRUE", "Printer Driver Directory: " + ntDrivers_};
    }
    // lines is taken by value and returned extended. Nested calls build the expected log of
    // several runs.
    static std::vector<std::string> plus(std::vector<std::string> lines,
                                         const std::vector<std::string>& more) {
        lines.insert(lines.end(), more.begin(), more.end());
        return lines;
    }
    std::string ntDrivers_;
};

// The target must keep its content after each of three failed copies: a missing source, a target
// held open, and a missing target folder. An empty source still copies and empties the target.
TEST_F(InstallSteps, AFailedCopyLeavesTheTargetWholeAndNamesTheSource) {
    win::WriteWholeFile("C:\\target.dat", "old content");
    EXPECT_FALSE(CopyFile("C:\\missing.dat", "C:\\target.dat"));
    {
        // The hold ends with this block, before the next copies.
        win::FileHold inUse("C:\\target.dat");
        EXPECT_FALSE(CopyFile(payload("gs.PPD"), "C:\\target.dat"));
    }
    EXPECT_FALSE(CopyFile(payload("gs.PPD"), "C:\\no folder\\target.dat"));
    EXPECT_EQ(content("C:\\target.dat"), "old content");

    win::WriteWholeFile("C:\\empty.dat", "");
    EXPECT_TRUE(CopyFile("C:\\empty.dat", "C:\\target.dat"));
    EXPECT_EQ(content("C:\\target.dat"), "");
    // Both failures on the output side log the source path in the "OutFile" line. The held target
    // and the missing folder therefore read alike.
    EXPECT_EQ(logLines(),
              (std::vector<std::string>{"CopyFile InFile.Open Failed: C:\\missing.dat",
                                        "CopyFile OutFile.Open Failed: " + payload("gs.PPD"),
                                        "CopyFile OutFile.Open Failed: " + payload("gs.PPD")}));
}

// A second install rewrites the port's Command that was changed between the runs. It logs only the
// additions of the monitor and the printer, with the codes shown.
TEST_F(InstallSteps, ASecondInstallRegistersAgainAndRewritesThePort) {
    runSetup();
    win::registry::writeString(win::HKEY_LOCAL_MACHINE, kPortKey, "Command", "C:\\elsewhere.exe");
    reboot(); // the spooler lets go of the monitor DLL, as after a restart of the machine
    // The pauses are cleared so that only the second run's pauses are compared.
    pauses_.clear();
    runSetup();
    EXPECT_EQ(logLines(),
              plus(plus(firstLines(), firstLines()), {"AddMonitor: 3006", "AddPrinter: 1802"}));
    // These are the second run's pauses in milliseconds, in the order they are taken.
    EXPECT_EQ(pauses_, (std::vector<win::DWORD>{3000, 1000, 1000}));
    EXPECT_EQ(value(kPortKey, "Command"), Sz("C:\\zintor\\res\\convert\\gswin32c.exe"));
    EXPECT_TRUE(printsAPdf());
}

// With a root that contains blanks, the port's arguments quote the response file and "%1", the
// command stays unquoted, and the uninstall string quotes the program.
TEST_F(InstallSteps, AnInstallFolderWithBlanksStaysWholeInThePortAndTheUninstallEntry) {
    layDownProduct("C:\\Program Files\\");
    runSetup();
    EXPECT_EQ(value(kPortKey, "Arguments"),
              Sz("@\"C:\\Program Files\\zintor\\res\\pdfwrite.rsp\" -sOutputFile=\"%1\" -c save "
                 "pop -f -"));
    EXPECT_EQ(value(kPortKey, "Command"),
              Sz("C:\\Program Files\\zintor\\res\\convert\\gswin32c.exe"));
    EXPECT_EQ(value(kEntryKey, "UninstallString"),
              Sz("\"C:\\Program Files\\zintor\\setup.exe\" uninstall"));
    EXPECT_TRUE(printsAPdf());
}

// Without administrative rights there is one box and a single pause. Nothing is opened, and no
// monitor key or uninstall entry is written.
TEST_F(InstallSteps, WithoutAdministrativeRightsNothingOfThePortIsWritten) {
    win::machine::setAdministrator(false);
    runSetup();
    EXPECT_EQ(boxTexts(), std::vector<std::string>{
                              "Your user account does not have administrative rights and cannot "
                              "add a printer to this computer. Please obtain administrative rights "
                              "and run install again."});
    EXPECT_EQ(pauses_, std::vector<win::DWORD>{3000});
    EXPECT_FALSE(keyExists(kMonitorKey));
    EXPECT_FALSE(keyExists(kEntryKey));
    EXPECT_TRUE(shellLines().empty());
}

// On Windows 98 without PSCRIPT.DRV in the payload, setup opens the download page and then the Add
// Printer wizard. The port key stays, but no driver key or printer is left.
TEST_F(InstallSteps, Windows98WithoutAPostScriptDriverLeadsToTheWizardAndStops) {
    useWindows(WindowsVersion::Win98);
    removeFromPayload("PSCRIPT.DRV");
    runSetup();
    EXPECT_EQ(boxTexts().size(), 1u);
    EXPECT_NE(boxTexts()[0].find("do not have a Postscript Driver installed"), std::string::npos);
    EXPECT_EQ(shellLines(),
              (std::vector<std::string>{"open\tC:\\zintor\\res\\drivedir\\download.htm",
                                        "wizard\tAddPrinter"}));
    // The pauses of this road, in order.
    EXPECT_EQ(pauses_, (std::vector<win::DWORD>{1000, 5000}));
    // The failed copy of the driver file is the last line logged.
    EXPECT_EQ(logLines().back(), "CopyFile InFile.Open Failed: " + payload("PSCRIPT.DRV"));
    EXPECT_TRUE(keyExists(kPortKey));
    EXPECT_FALSE(keyExists(std::string(kPrint) +
                           "\\Environments\\Windows 4.0\\Drivers\\ZINTOR Printer Driver"));
    EXPECT_FALSE(printerInstalled());
}

// A search path that lacks the system folders gets them appended, and one environment broadcast is
// recorded. The message names the default support address because no registry value overrides it.
TEST_F(InstallSteps, DriverError126RepairsTheSearchPathTriesAgainAndNamesTheSupportAddress) {
    removeFromPayload("pscript5.dll");
    const std::string environment =
        "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
    // Path holds only "C:\Tools", so all three system folders are missing.
    win::registry::writeString(win::HKEY_LOCAL_MACHINE, environment, "Path", "C:\\Tools");
    runSetup();
    EXPECT_EQ(logLines(),
              plus(firstLines(), {"CopyFile InFile.Open Failed: " + payload("pscript5.dll"),
                                  "AddPrinterDriver: 126", "AddPrinter: 1797"}));
    // The folders are appended after ";" in this order, after what was already there.
    EXPECT_EQ(value(environment, "Path"),
              Sz("C:\\Tools;C:\\WINDOWS\\system32;C:\\WINDOWS;C:\\WINDOWS\\system32\\wbem"));
    EXPECT_EQ(broadcasts(),
              std::vector<std::string>{"SendMessageTimeout\t0xFFFF\t0x001A\t0\tEnvironment"});
    EXPECT_EQ(boxTexts(), std::vector<std::string>{
                              "Setup has returned error 126. Please contact support@zintor.example "
                              "to resolve this error. We apologize for the inconvenience."});
    // The pauses match those of a second install.
    EXPECT_EQ(pauses_, (std::vector<win::DWORD>{3000, 1000, 1000}));
    // Without the printer its keys are not made up.
    EXPECT_FALSE(keyExists(kPrinterKey));
    EXPECT_TRUE(keyExists(kEntryKey));
}

TEST_F(InstallSteps, TheSearchPathRepairAppendsWhatIsMissingAndNeverReplacesWhatItCannotRead) {
    // The five cases are: a missing Path, a REG_EXPAND_SZ that already names the folders in other
    // spellings, a partial REG_SZ, a very long REG_SZ, and a REG_DWORD.
    const std::string key = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
    const std::string all = "C:\\WINDOWS\\system32;C:\\WINDOWS;C:\\WINDOWS\\system32\\wbem";
    // At 20,000 characters the value is still appended to, not replaced.
    const std::string longPath = std::string(20000, 'p');
    const struct {
        std::optional<RegValue> before;
        std::optional<RegValue> after;
    } cases[] = {
        {std::nullopt, Sz(all)},
        {RegValue{win::REG_EXPAND_SZ,
                  "%SystemRoot%\\System32;c:\\windows\\;%SYSTEMROOT%\\system32\\WBEM\\" +
                      std::string(1, '\0')},
         RegValue{win::REG_EXPAND_SZ,
                  "%SystemRoot%\\System32;c:\\windows\\;%SYSTEMROOT%\\system32\\WBEM\\" +
                      std::string(1, '\0')}},
        {Sz("C:\\WINDOWS"), Sz("C:\\WINDOWS;C:\\WINDOWS\\system32;C:\\WINDOWS\\system32\\wbem")},
        {Sz(longPath), Sz(longPath + ";" + all)},
        {Dword(7), Dword(7)},
    };
    for (const auto& c : cases) {
        // Each case starts from a deleted key that is created again empty.
        win::SHDeleteKey(win::HKEY_LOCAL_MACHINE, key);
        win::HKEY handle = 0;
        win::RegCreateKeyEx(win::HKEY_LOCAL_MACHINE, key, 0, win::KEY_ALL_ACCESS, &handle);
        // A case with no "before" writes no value, so Path is missing.
        if (c.before)
            win::RegSetValueEx(handle, "Path", c.before->type,
                               reinterpret_cast<const win::BYTE*>(c.before->bytes.data()),
                               static_cast<win::DWORD>(c.before->bytes.size()));
        win::RegCloseKey(handle);
        RepairSearchPath();
        // Variables, another letter case and trailing backslashes count as present, so the second
        // case keeps both its bytes and its type. The DWORD stays 7.
        EXPECT_EQ(value(key, "Path"), c.after);
    }
    // There is one broadcast per case, also when the value did not change.
    EXPECT_EQ(broadcasts().size(), std::size(cases));
}

// onPause_ runs at each pause. Stopping the spooler at the second pause makes both the driver step
// and the printer addition fail with the logged code.
TEST_F(InstallSteps, AnUnreachableSpoolerDuringTheDriverStepEndsWithTheRpcPage) {
    onPause_ = [this](win::DWORD) {
        if (pauses_.size() == 2) // the pause after the monitor's registration
            stopSpooler();
    };
    runSetup();
    // The two failures follow the first lines directly, with nothing between them.
    EXPECT_EQ(logLines(), plus(firstLines(), {"AddPrinterDriver: 1722", "AddPrinter: 1722"}));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{
                              "Setup has determined that you need to manually configure ZINTOR due "
                              "to the settings of your Remote Procedure Call service. Instructions "
                              "will follow."});
    // The page ends up under its .html name, and no .tmp file remains.
    EXPECT_TRUE(content(payload("rpcinaccessible.html")));
    EXPECT_FALSE(content(payload("rpcinaccessible.tmp")));
    EXPECT_FALSE(keyExists(kEntryKey));

    // Again: the page has its name already; it is opened as it is.
    win::host::setServiceRunning("Spooler", true);
    pauses_.clear();
    runSetup();
    const std::string page = "open\tC:\\zintor\\res\\drivedir\\rpcinaccessible.html";
    // Both runs open the page from the same path.
    EXPECT_EQ(shellLines(), (std::vector<std::string>{page, page}));
    EXPECT_FALSE(keyExists(kEntryKey));
}

// Each case uses a fresh machine, a Windows version, Quiet set to "1" and one data file removed.
// The install must log the failure and then an empty line, and show one message. It must leave
// Quiet and the shell untouched, and keep the printer and the entry so that the uninstall removes
// the printer.
TEST_F(InstallSteps, UnreadableDriverDataStopsTheInstallWithAMessageAndLeavesItUninstallable) {
    const struct {
        WindowsVersion windows;
        const char* missing;
        const char* logged;
    } cases[] = {
        {WindowsVersion::XP, "fontsub.tbl", "Failed to open fontsub.tbl"},
        {WindowsVersion::NT4, "printerdata.dat", "Failed to open printerdata.dat"},
        {WindowsVersion::XP, "printerdata5.dat", "Failed to open printerdata5.dat"},
        {WindowsVersion::XP, "dfdevmdnt5.dat", "Failed to open dfdevmdnt5.dat"},
        {WindowsVersion::Win98, "dfdevmd.dat", "Failed to open dfdevmd.dat"},
    };
    for (const auto& c : cases) {
        zq::test::TestMachine fresh;
        win::machine::setSetting("shell.open", "record");
        boxes_.clear();
        useWindows(c.windows);
        layDownProduct();
        setSetting("Quiet", "1");
        removeFromPayload(c.missing);
        runSetup();
        const auto lines = logLines();
        ASSERT_GE(lines.size(), 2u);
        // The second-to-last log line names the file, and the last line is empty.
        EXPECT_EQ(lines[lines.size() - 2], c.logged) << c.missing;
        EXPECT_EQ(lines.back(), "") << c.missing;
        EXPECT_EQ(boxTexts(),
                  std::vector<std::string>{
                      "Setup could not complete the installation of ZINTOR: a file of the printer "
                      "product could not be read. The setup log "
                      "C:\\zintor\\res\\drivedir\\setup.log has the details. ZINTOR can be "
                      "removed through Add/Remove Programs."})
            << c.missing;
        // The rest of the completion did not run.
        EXPECT_EQ(setting("Quiet"), "1") << c.missing;
        EXPECT_TRUE(shellLines().empty()) << c.missing;
        // The printer exists even though the install stopped.
        EXPECT_TRUE(printerInstalled()) << c.missing;
        EXPECT_EQ(value(kEntryKey, "UninstallString"), Sz("\"C:\\zintor\\setup.exe\" uninstall"))
            << c.missing;
        runSetup("uninstall");
        EXPECT_FALSE(printerInstalled()) << c.missing;
        // A reboot between cases lets the spooler release the monitor, as in the second-install
        // test.
        reboot();
    }
}

TEST_F(InstallSteps, APathThatNamesNoProductChangesNothingAndSaysSo) {
    // Without its trailing backslash "Path" glues "zintor" onto the folder's name.
    win::registry::writeString(win::HKEY_LOCAL_MACHINE, "Software\\Zintor", "Path", "C:\\Apps");
    runSetup();
    // The message shows the glued folder name and the rule for the value.
    EXPECT_EQ(boxTexts(), std::vector<std::string>{
                              "Setup cannot install ZINTOR: the folder "
                              "C:\\Appszintor\\res\\drivedir of the printer product does not "
                              "exist. The registry value \"Path\" of "
                              "HKEY_LOCAL_MACHINE\\Software\\Zintor must name the folder that "
                              "holds zintor\\, with a trailing backslash. Nothing was changed."});
    // No monitor DLL is copied, no key is written and no pause is taken: the folder check comes
    // before every change.
    EXPECT_FALSE(content(systemDir() + "vexmon.dll"));
    EXPECT_FALSE(keyExists(kMonitorKey));
    EXPECT_FALSE(printerInstalled());
    EXPECT_TRUE(pauses_.empty());
}

// When Quiet is missing or "0", the readme is opened. "1", "00" and "" each suppress it. After
// every run the setting reads "0", so the suppression holds for one install only.
TEST_F(InstallSteps, QuietSuppressesTheReadmeForOneInstall) {
    const struct {
        std::optional<std::string> quiet;
        bool opened;
    } cases[] = {{std::nullopt, true}, {"0", true}, {"1", false}, {"00", false}, {"", false}};
    std::size_t openedBefore = 0;
    for (const auto& c : cases) {
        if (c.quiet)
            setSetting("Quiet", c.quiet);
        else
            setSetting("Quiet", std::nullopt);
        runSetup();
        // New shell opens are counted per run by subtracting the previous total.
        EXPECT_EQ(shellLines().size() - openedBefore, c.opened ? 1u : 0u)
            << c.quiet.value_or("missing");
        openedBefore = shellLines().size();
        EXPECT_EQ(setting("Quiet"), "0");
        reboot();
    }
}

// Each readme is checked against 4.5. The cases show that the marker matches in any letter case.
// "4.4", a marker followed by words, and "0x5" or "0x10" are reported. "4.5", an embedded zero, a
// bare marker at the end, a marker followed by two blanks and "4.49999", and "1e99" are not.
TEST_F(InstallSteps, AnOldEditorIsReportedWithTheProductsWebAddress) {
    const struct {
        std::string readme;
        bool reported;
    } cases[] = {
        {"<p>This is version 4.6 of Edrovan.</p>", false},
        {"THIS IS VERSION 4.5", false},
        {"this is version 4.4", true},
        {"this is version  4.49999", false},
        {"this is version of nothing", true},
        {"this is version", false},
        {"no marker at all", false},
        {std::string("this is\0 version 1", 18), false},
        // Decimal only: hexadecimal reads as its leading 0.
        {"this is version 0x5", true},
        {"this is version 0x10", true},
        {"this is version 1e99", false},
    };
    const std::string readme = productFolder_ + "res\\utilities\\readme.html";
    for (const auto& c : cases) {
        boxes_.clear();
        win::WriteWholeFile(readme, c.readme);
        CheckEditorVersion(4.5f);
        EXPECT_EQ(boxes_.shown().size(), c.reported ? 1u : 0u) << c.readme;
    }
    // Once the registry value is set, the message names it instead of the default address.
    win::registry::writeString(win::HKEY_LOCAL_MACHINE, "Software\\Zintor", "WebAddress",
                               "https://editor.example/get");
    boxes_.clear();
    win::WriteWholeFile(readme, "this is version 3");
    CheckEditorVersion(4.5f);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{
                              "Setup has detected you have an old version of Edrovan that is "
                              "incompatible with the latest version of zintor. The latest version "
                              "of Edrovan is available free at https://editor.example/get. Please "
                              "upgrade."});
    // Without a readme there is no report.
    win::DeleteFile(readme);
    boxes_.clear();
    CheckEditorVersion(4.5f);
    EXPECT_TRUE(boxes_.shown().empty());
}

TEST_F(InstallSteps, WithoutTheDriverFolderNothingChangesAndTheUserIsToldWhy) {
    // A file where the spooler keeps its driver folders: the folder cannot be made.
    const std::string spool = win::GetSystemDirectory() + "\\spool";
    // The spool folder is removed and a plain file is written in its place.
    std::filesystem::remove_all(*win::HostPath(spool));
    ASSERT_TRUE(win::WriteWholeFile(spool, "not a folder"));
    runSetup();
    // The log holds only the failure with its code, followed by an empty line.
    EXPECT_EQ(logLines(), (std::vector<std::string>{"GetPrinterDriverDirectory failed: 3", ""}));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{
                              "Setup cannot install ZINTOR: the print spooler did not give its "
                              "printer driver folder (error 3). Nothing was changed. The setup log "
                              "C:\\zintor\\res\\drivedir\\setup.log records the error."});
    EXPECT_TRUE(shellLines().empty());

    // A spooler out of reach: the page on configuring by hand, as after the driver step.
    ASSERT_TRUE(win::DeleteFile(spool));
    // The second run starts with the spooler stopped.
    stopSpooler();
    boxes_.clear();
    runSetup();
    // end()[-2] is the second-to-last line; the last one is empty.
    EXPECT_EQ(logLines().end()[-2], "GetPrinterDriverDirectory failed: 1722");
    EXPECT_EQ(boxTexts(), std::vector<std::string>{
                              "Setup has determined that you need to manually configure ZINTOR due "
                              "to the settings of your Remote Procedure Call service. Instructions "
                              "will follow."});
    EXPECT_EQ(shellLines(),
              std::vector<std::string>{"open\tC:\\zintor\\res\\drivedir\\rpcinaccessible.html"});
    EXPECT_TRUE(content(payload("rpcinaccessible.html")));

    // After both runs nothing has changed: no monitor DLL, no keys, no pauses, and a Quiet setting
    // that setting() reports as "<missing>".
    EXPECT_FALSE(content(win::GetSystemDirectory() + "\\vexmon.dll"));
    EXPECT_FALSE(keyExists(kMonitorKey));
    EXPECT_FALSE(keyExists(kEntryKey));
    EXPECT_EQ(setting("Quiet"), "<missing>");
    EXPECT_TRUE(pauses_.empty());
}

} // namespace
} // namespace setup::test
