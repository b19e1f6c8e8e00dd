// The printer product's settings file as the server locates, checks, loads, saves, backs up
// and restores it.

#include "routes/PrinterSettingsFile.h"

#include "core/ServerKeys.h"
#include "files/Files.h"
#include "inifile/zqIniFile.h"
#include "machine/Machine.h"
#include "registry/zqRegistry.h"
#include "routes/ServerLog.h"
#include "system/MachineLog.h"
#include "testsupport/TestMachine.h"
#include "ui/MessageBox.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>

namespace {

using zintor::PrinterSettingsFile;

constexpr const char* kIni = "C:\\ZINTOR\\res\\zintor.ini";
// The backup sits beside the settings file, with the same name and the extension .qld, as
// BackupPath derives it.
constexpr const char* kBackup = "C:\\ZINTOR\\res\\zintor.qld";

// The registry calls take the root key as a LONG.
win::LONG root(win::HKEY key) {
    return static_cast<win::LONG>(key);
}

struct ASettingsFile : ::testing::Test {
    zq::test::TestMachine machine;
    win::HeadlessMessageBoxes boxes;
    std::unique_ptr<win::zqRegistry> registry = win::zqRegistry::create();
    zintor::PrinterSettings settings;
    // Holds references to registry and settings, so both are declared above it and built first.
    PrinterSettingsFile file{*registry, settings};
    // The printer list the installation check sees through SetPrinterListSource; tests reassign it
    // per case.
    std::vector<std::string> printers{"ZINTOR"};

    void SetUp() override {
        // Boxes are recorded, not shown; TearDown clears the backend so it does not point at this
        // fixture's boxes after they are gone.
        win::SetMessageBoxBackend(&boxes);
        // Opens the HKCU server key, which the calls without a root ("Lock") then read and write,
        // as LockIsWrittenInTheCurrentKey checks.
        registry->OpenKey(root(win::HKEY_CURRENT_USER), zintor::kServerKey, 1);
        file.SetPrinterListSource([this] { return printers; });
    }
    void TearDown() override { win::SetMessageBoxBackend(nullptr); }

    void setPath(const std::string& value) {
        registry->SetValue(root(win::HKEY_LOCAL_MACHINE), "Software\\zintor", 1, "Path", value);
    }
    void setEndProcess(const std::string& value) {
        registry->SetValue(root(win::HKEY_LOCAL_MACHINE), zintor::kServerKey, 1, "EndProcessExe",
                           value);
    }
    void writeIni(const std::string& content) {
        // The parent folder is created before its child.
        win::CreateDirectory("C:\\ZINTOR");
        win::CreateDirectory("C:\\ZINTOR\\res");
        ASSERT_TRUE(win::WriteWholeFile(kIni, content));
    }
    std::string readIni() { return win::ReadWholeFile(kIni).value_or("<missing>"); }
    std::string key(const std::string& name) {
        // Reloads the file on every call, so each check sees what is on disk, read from section
        // Parameters.
        auto ini = win::zqIniFile::create();
        EXPECT_EQ(ini->LoadFile(kIni), 0);
        return ini->ReadKey(name, "Parameters");
    }
    // An installed product whose settings file holds `content`.
    void install(const std::string& content) {
        setEndProcess("C:\\ZINTOR\\endprocess.exe");
        writeIni(content);
        // With the default printer list {"ZINTOR"}, this check needs only EndProcessExe and the
        // file.
        ASSERT_TRUE(file.ComputeFullInstalled());
    }
};

TEST_F(ASettingsFile, LiesWhereThePathValueSaysWithoutAddingASeparator) {
    struct Case {
        const char* path;
        const char* ini;
    };
    // An empty Path falls back to C:\ZINTOR; otherwise "zintor\res\zintor.ini" is appended as is,
    // so "D:\Apps" gives "D:\Appszintor\res\zintor.ini".
    for (const Case& c : {Case{"", kIni}, Case{"D:\\Apps\\", "D:\\Apps\\zintor\\res\\zintor.ini"},
                          Case{"D:\\Apps", "D:\\Appszintor\\res\\zintor.ini"}}) {
        setPath(c.path);
        EXPECT_EQ(file.GetPrinterIniPath(), c.ini) << c.path;
    }
    // BackupPath is derived from SettingsPath, which is set directly here.
    settings.SettingsPath = kIni;
    EXPECT_EQ(file.BackupPath(), kBackup);
}

TEST_F(ASettingsFile, CountsAsInstalledOnlyWithEndProcessFileAndPrinterNamedExactly) {
    struct Case {
        const char* endProcess;
        bool fileThere;
        std::vector<std::string> printers;
        bool installed;
    };
    // Installed needs all three: a non-empty EndProcessExe, the file present, and a printer named
    // exactly ZINTOR; "zintor", "ZINTOR2" and "ZINTO" all fail.
    const std::vector<Case> cases = {
        {"C:\\e.exe", true, {"ZINTOR"}, true},  {"C:\\e.exe", true, {"Laser", "ZINTOR"}, true},
        {"C:\\e.exe", true, {"zintor"}, false}, {"C:\\e.exe", true, {"ZINTOR2", "ZINTO"}, false},
        {"C:\\e.exe", true, {}, false},         {"C:\\e.exe", false, {"ZINTOR"}, false},
        {"", true, {"ZINTOR"}, false},
    };
    for (const Case& c : cases) {
        // Each case starts without the file.
        win::DeleteFile(kIni);
        if (c.fileThere)
            writeIni("[Parameters]\r\n");
        setEndProcess(c.endProcess);
        printers = c.printers;
        // Cleared, so FullInstalled and SettingsPath come from this case's call alone.
        settings = {};
        EXPECT_EQ(file.ComputeFullInstalled(), c.installed) << c.endProcess << " " << c.fileThere;
        EXPECT_EQ(settings.FullInstalled, c.installed);
        // Without "EndProcessExe" the file is not even looked for.
        EXPECT_EQ(settings.SettingsPath, std::string(c.endProcess).empty() ? "" : kIni);
    }
}

TEST_F(ASettingsFile, LoadsFlagsOnlyFromExactlyOne) {
    // Only the exact text "1" counts; "true", "yes", "-1", "1" with a space around it, "0" and
    // empty all load 0 over the preset 7.
    for (const char* text : {"true", "yes", "-1", " 1", "1 ", "0", ""}) {
        install(std::string("[Parameters]\r\nAutolaunch=") + text + "\r\nEmail=1\r\n");
        settings.Autolaunch = 7;
        file.LoadPrinterSettings();
        EXPECT_EQ(settings.Autolaunch, 0) << '"' << text << '"';
        // Email=1 loads as -1, the automation value for true.
        EXPECT_EQ(settings.EMail, -1);
    }
}

TEST_F(ASettingsFile, LoadsEveryKeyAndTheDefaultParametersWhenTheyAreEmpty) {
    install("[Parameters]\r\nAutolaunch=1\r\nEmail=0\r\nCombine Documents=1\r\n"
            "ProcessPDF=C:\\e.exe -EndConvert\r\nConversion Parameters=\r\nFixed Dir=C:\\fixed\r\n"
            "Output File=report\r\nOutput Folder=C:\\out\\\r\n");
    file.LoadPrinterSettings();
    EXPECT_EQ(settings.Autolaunch, -1);
    EXPECT_EQ(settings.EMail, 0);
    EXPECT_TRUE(settings.CombineDocuments);
    EXPECT_EQ(settings.ProcessPDF, "C:\\e.exe -EndConvert");
    // The empty Conversion Parameters key loads the default text, parsed into six parameters and
    // held with one trailing blank.
    EXPECT_EQ(settings.Parameters.ParamList().size(), 6u);
    EXPECT_EQ(settings.Parameters.Datas(), std::string(zintor::kDefaultConversionParameters) + " ");
    EXPECT_EQ(settings.FixedDir, "C:\\fixed");
    EXPECT_EQ(settings.OutputFile, "report");
    EXPECT_EQ(settings.OutputFolder, "C:\\out\\");
}

TEST_F(ASettingsFile, LoadsNothingWhenTheProductIsNotInstalled) {
    writeIni("[Parameters]\r\nAutolaunch=1\r\nFixed Dir=C:\\fixed\r\n");
    printers = {"ZINTOR"};
    // No EndProcessExe, so the product is not installed even with the file and the printer
    // present.
    ASSERT_FALSE(file.ComputeFullInstalled()); // no "EndProcessExe"
    file.LoadPrinterSettings();
    EXPECT_EQ(settings.Autolaunch, 0);
    EXPECT_EQ(settings.EMail, 0);
    EXPECT_EQ(settings.FixedDir, "");
    // Saving is refused as well, and the file keeps its bytes.
    EXPECT_FALSE(file.SavePrinterSettings());
    EXPECT_EQ(readIni(), "[Parameters]\r\nAutolaunch=1\r\nFixed Dir=C:\\fixed\r\n");
}

TEST_F(ASettingsFile, EndsTheProcessWhenTheIniComponentIsMissing) {
    install("[Parameters]\r\nAutolaunch=1\r\n");
    // Listing zqIniFile as a missing component makes the ini component unavailable to the load.
    std::ofstream(win::machine::stateFile("missing-components")) << "zqIniFile\n";
    int exits = 0;
    // This hook takes the place of ending the process, so the test counts one exit and goes on.
    file.SetProcessExit([&] { ++exits; });
    file.LoadPrinterSettings();
    EXPECT_EQ(exits, 1);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Can't found the zqIniFile component");
    EXPECT_EQ(boxes.shown()[0].title, "Error");
    EXPECT_EQ(boxes.shown()[0].style, win::MB_OK | win::MB_ICONERROR);
    // Nothing was loaded before the exit.
    EXPECT_EQ(settings.Autolaunch, 0);
}

TEST_F(ASettingsFile, SavesFlagsAsOneOnlyFromTheAutomationTrue) {
    install("[Parameters]\r\nQuiet=1\r\n");
    struct Case {
        std::int16_t autolaunch, email;
        bool combine;
        const char *autolaunchKey, *emailKey, *combineKey;
    };
    // Only -1 is saved as "1"; 1, 0 and 2 all save "0", and Combine, a bool, saves "1" for true.
    for (const Case& c : {Case{-1, 0, true, "1", "0", "1"}, Case{1, -1, false, "0", "1", "0"},
                          Case{0, 2, false, "0", "0", "0"}}) {
        settings.Autolaunch = c.autolaunch;
        settings.EMail = c.email;
        settings.CombineDocuments = c.combine;
        ASSERT_TRUE(file.SavePrinterSettings());
        EXPECT_EQ(key("Autolaunch"), c.autolaunchKey) << c.autolaunch;
        EXPECT_EQ(key("Email"), c.emailKey) << c.email;
        EXPECT_EQ(key("Combine Documents"), c.combineKey);
    }
    EXPECT_EQ(key("Quiet"), "1"); // the setup program's key is kept
}

TEST_F(ASettingsFile, SavesTextsAndLeavesKeysOfEmptyFieldsAsTheyAre) {
    install("[Parameters]\r\nFixed Dir=C:\\keep\r\nOutput File=old\r\nOutput Folder=C:\\old\\\r\n");
    file.LoadPrinterSettings();
    // Emptied texts leave their keys: Fixed Dir and Output File keep the old values, while Output
    // Folder and ProcessPDF are overwritten.
    settings.FixedDir.clear();
    settings.OutputFile.clear();
    settings.OutputFolder = "C:\\out\\";
    settings.ProcessPDF = "C:\\e.exe -EndConvert";
    ASSERT_TRUE(file.SavePrinterSettings());
    EXPECT_EQ(key("Fixed Dir"), "C:\\keep");
    EXPECT_EQ(key("Output File"), "old");
    EXPECT_EQ(key("Output Folder"), "C:\\out\\");
    EXPECT_EQ(key("ProcessPDF"), "C:\\e.exe -EndConvert");
    // Loaded from a file without the key: the default text, written back with one blank.
    EXPECT_EQ(key("Conversion Parameters"),
              std::string(zintor::kDefaultConversionParameters) + " ");
}

TEST_F(ASettingsFile, SaveFailsWithoutWritingWhenTheFileCannotBeLoaded) {
    install("[Parameters]\r\n");
    // Deleted after the install, so the save must not create it again.
    win::DeleteFile(kIni);
    EXPECT_FALSE(file.SavePrinterSettings());
    EXPECT_EQ(readIni(), "<missing>");
}

TEST_F(ASettingsFile, RestoresTheFileByteForByteFromTheBackupOfThisBatch) {
    // A comment line, spaces around "=", a blank line and a second section: rewriting keys would
    // lose these, so equality shows the restore copies the file whole.
    const std::string before = "; the product's file\r\n[Parameters]\r\nAutolaunch = "
                               "0\r\nQuiet=1\r\n\r\n[Other]\r\nx=y\r\n";
    install(before);
    file.BackupPrinterSettings();
    ASSERT_TRUE(file.BackupMade());
    EXPECT_EQ(win::ReadWholeFile(kBackup).value_or(""), before);
    settings.Autolaunch = -1;
    settings.OutputFile = "C:\\docs\\a.pdf";
    // Changed settings are saved, so the file differs before the restore.
    ASSERT_TRUE(file.SavePrinterSettings());
    ASSERT_NE(readIni(), before);
    file.RestorePrinterSettings();
    EXPECT_EQ(readIni(), before);
    // The backup stays on disk.
    EXPECT_EQ(win::ReadWholeFile(kBackup).value_or(""), before);
}

TEST_F(ASettingsFile, RestoresNothingWhenThisBatchMadeNoBackup) {
    install("[Parameters]\r\nOutput File=first\r\n");
    // The first batch leaves its backup on disk.
    file.BackupPrinterSettings();
    file.RestorePrinterSettings();

    // The next batch cannot read the file: the older backup must not come back.
    const std::string current = "[Parameters]\r\nOutput File=second\r\n";
    writeIni(current);
    {
        // The hold ends with this scope, releasing the file before the restore.
        win::FileHold held(kIni); // in use by another program: the load is refused
        file.BackupPrinterSettings();
    }
    EXPECT_FALSE(file.BackupMade());
    file.RestorePrinterSettings();
    EXPECT_EQ(readIni(), current);

    // A backup that cannot be written is not restored either.
    ASSERT_TRUE(win::SetFileAttributes(kBackup, win::FILE_ATTRIBUTE_READONLY));
    file.BackupPrinterSettings();
    EXPECT_FALSE(file.BackupMade());
    writeIni("[Parameters]\r\nOutput File=job\r\n");
    file.RestorePrinterSettings();
    EXPECT_EQ(readIni(), "[Parameters]\r\nOutput File=job\r\n");
}

TEST_F(ASettingsFile, BackupAndRestoreDoNothingWithoutASettingsPath) {
    writeIni("[Parameters]\r\n");
    file.BackupPrinterSettings();
    file.RestorePrinterSettings();
    EXPECT_FALSE(file.BackupMade());
    // No backup file is created at all.
    EXPECT_FALSE(win::ReadWholeFile(kBackup).has_value());
}

TEST_F(ASettingsFile, LockIsWrittenInTheCurrentKey) {
    file.SetLock(true);
    EXPECT_EQ(registry->ReadValue("Lock", ""), "TRUE");
    file.SetLock(false);
    EXPECT_EQ(registry->ReadValue("Lock", ""), "FALSE");
}

TEST_F(ASettingsFile, PutsBackTheFileOfABatchThatDiedOnlyFromABackupThatReadsAsOne) {
    const std::string users = "[Parameters]\r\nOutput File=mine\r\nQuiet=1\r\n";
    const std::string batchState =
        "[Parameters]\r\nAutolaunch=1\r\nEmail=1\r\nCombine Documents=1\r\n"
        "ProcessPDF=C:\\ZINTOR\\endprocess.exe -EndConvert\r\nConversion Parameters=-q \r\n"
        "Output File=C:\\docs\\a.pdf\r\nOutput Folder=C:\\docs\\\r\nQuiet=1\r\n";
    std::string noise;
    // 300 bytes from a fixed formula, with no INI structure.
    for (int i = 0; i < 300; ++i)
        noise += static_cast<char>((i * 151 + 7) % 256);
    install(users);
    struct Case {
        const char* what;
        const char* lock;
        std::optional<std::string> backup;
        bool restored;
    };
    // The file comes back only when the lock was left TRUE and the backup parses as these
    // settings; random bytes, an empty or missing backup, another section, or an extra garbage
    // line all keep it.
    const Case cases[] = {
        {"a batch that died", "TRUE", users, true},
        {"no batch", "FALSE", users, false},
        {"a backup of random bytes", "TRUE", noise, false},
        {"an empty backup", "TRUE", "", false},
        {"no backup", "TRUE", std::nullopt, false},
        {"a backup of another INI file", "TRUE", "[Other]\r\nOutput File=x\r\n", false},
        {"settings with a line of garbage", "TRUE", users + "\x01\x02garbage\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the dead batch's file and only this case's backup.
        writeIni(batchState);
        win::DeleteFile(kBackup);
        if (c.backup) {
            ASSERT_TRUE(win::WriteWholeFile(kBackup, *c.backup));
        }
        registry->WriteValue("Lock", c.lock, "");
        const auto logged = win::host::machineLines(zintor::kServerLogName).size();
        file.RestoreAbandonedBatch();
        // The lock is FALSE afterwards in every case.
        EXPECT_EQ(registry->ReadValue("Lock", ""), "FALSE");
        // A FALSE lock means no batch died: the file is untouched and nothing is logged.
        if (std::string(c.lock) == "FALSE") {
            EXPECT_EQ(readIni(), batchState);
            EXPECT_EQ(win::host::machineLines(zintor::kServerLogName).size(), logged);
            continue;
        }
        const auto lines = win::host::machineLines(zintor::kServerLogName);
        // One log line naming the backup for each abandoned batch.
        ASSERT_EQ(lines.size(), logged + 1);
        EXPECT_NE(lines.back().find(kBackup), std::string::npos) << lines.back();
        if (c.restored) {
            EXPECT_EQ(readIni(), users);
            continue;
        }
        // The file is kept, without what the dead batch set for its jobs.
        EXPECT_NE(lines.back().find("was kept"), std::string::npos) << lines.back();
        // The kept file loses the batch's keys: texts blank and flags "0", while Conversion
        // Parameters and Quiet stay.
        EXPECT_EQ(key("Output File"), "");
        EXPECT_EQ(key("Output Folder"), "");
        EXPECT_EQ(key("ProcessPDF"), "");
        for (const char* flag : {"Autolaunch", "Email", "Combine Documents"}) {
            EXPECT_EQ(key(flag), "0") << flag;
        }
        EXPECT_EQ(key("Conversion Parameters"), "-q ");
        EXPECT_EQ(key("Quiet"), "1");
    }
}

TEST_F(ASettingsFile, ReadsTextsThatAreNotUtf8AsWindows1252AndWritesThemBackAsTheyWere) {
    // "Données" and "€" as a Windows program wrote them.
    const std::string before = "[Parameters]\r\nFixed Dir=C:\\Donn\xE9"
                               "es\r\nOutput Folder=C:\\\x80\\\r\nOutput File=plain\r\n";
    install(before);
    file.LoadPrinterSettings();
    // The single byte E9 is read as Windows-1252 and held as UTF-8 C3 A9, and 0x80 as E2 82 AC.
    EXPECT_EQ(settings.FixedDir, "C:\\Donn\xC3\xA9"
                                 "es");
    EXPECT_EQ(settings.OutputFolder, "C:\\\xE2\x82\xAC\\");
    ASSERT_TRUE(file.SavePrinterSettings());
    // Unchanged texts are saved back with their original single bytes.
    EXPECT_EQ(key("Fixed Dir"), "C:\\Donn\xE9"
                                "es");
    EXPECT_EQ(key("Output Folder"), "C:\\\x80\\");
    // A text the server changed is its own, in UTF-8.
    settings.OutputFolder = "C:\\R\xC3\xA9sultats\\";
    ASSERT_TRUE(file.SavePrinterSettings());
    // A changed text is written in UTF-8, while the untouched Fixed Dir keeps its original byte.
    EXPECT_EQ(key("Output Folder"), "C:\\R\xC3\xA9sultats\\");
    EXPECT_EQ(key("Fixed Dir"), "C:\\Donn\xE9"
                                "es");
}

} // namespace

namespace {

TEST(TheInstalledPrinters, AreThoseTheSpoolerLists) {
    zq::test::TestMachine machine;
    auto registry = win::zqRegistry::create();
    // Printers are listed as subkeys of the spooler's Printers key in HKLM, each with a Port
    // value; names keep their case.
    for (const char* name : {"ZINTOR", "zintor2"}) {
        registry->SetValue(static_cast<win::LONG>(win::HKEY_LOCAL_MACHINE),
                           std::string("SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\") +
                               name,
                           1, "Port", "ZINTORPORT");
    }
    auto names = zintor::InstalledPrinterNames();
    // Sorted, so the comparison does not depend on the listing order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"ZINTOR", "zintor2"}));

    // Without a list of its own the installation check asks the spooler.
    registry->SetValue(static_cast<win::LONG>(win::HKEY_LOCAL_MACHINE), zintor::kServerKey, 1,
                       "EndProcessExe", "C:\\ZINTOR\\endprocess.exe");
    win::CreateDirectory("C:\\ZINTOR");
    win::CreateDirectory("C:\\ZINTOR\\res");
    ASSERT_TRUE(win::WriteWholeFile(kIni, "[Parameters]\r\n"));
    zintor::PrinterSettings settings;
    // With no SetPrinterListSource, the check falls back to the spooler list, which holds ZINTOR.
    EXPECT_TRUE(zintor::PrinterSettingsFile(*registry, settings).ComputeFullInstalled());
}

} // namespace
