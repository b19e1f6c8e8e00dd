#include "routes/PrinterSettingsFile.h"

#include "core/FileChecks.h"
#include "core/PathNames.h"
#include "core/ServerKeys.h"
#include "files/Files.h"
#include "inifile/IniDocument.h"
#include "inifile/zqIniFile.h"
#include "machine/CodePageText.h"
#include "machine/ComError.h"
#include "registry/zqRegistry.h"
#include "routes/ServerLog.h"
#include "routes/SettingsBackup.h"
#include "ui/MessageBox.h"

#include <algorithm>
#include <cstdlib>

namespace zintor {

namespace {

// The automation true, as the flags hold it.
constexpr std::int16_t kAutomationTrue = -1;

constexpr const char* kProductKey = "Software\\zintor";
constexpr const char* kDefaultSettingsPath = "C:\\ZINTOR\\res\\zintor.ini";
constexpr const char* kSettingsUnderPath = "zintor\\res\\zintor.ini";

win::LONG root(win::HKEY key) {
    return static_cast<win::LONG>(key);
}

// Only "1" reads as set; the flag then holds the automation true.
bool flagText(const std::string& text) {
    return text == "1";
}

std::int16_t flagValue(bool set) {
    return set ? std::int16_t{1} : std::int16_t{0};
}

} // namespace

PrinterSettingsFile::PrinterSettingsFile(win::zqRegistry& registry, PrinterSettings& settings)
    : registry_(registry), settings_(settings), printers_(InstalledPrinterNames),
      exit_([] { std::_Exit(EXIT_FAILURE); }) {}

std::string PrinterSettingsFile::GetPrinterIniPath() {
    const std::string path =
        registry_.GetValue(root(win::HKEY_LOCAL_MACHINE), kProductKey, 1, "Path");
    if (path.empty())
        return kDefaultSettingsPath;
    return path + kSettingsUnderPath;
}

bool PrinterSettingsFile::IsPrinterInstalled() {
    settings_.SettingsPath = GetPrinterIniPath();
    const bool present = FileExists(settings_.SettingsPath);
    const std::vector<std::string> names = printers_ ? printers_() : std::vector<std::string>{};
    const bool found = std::find(names.begin(), names.end(), kPrinterName) != names.end();
    return present && found;
}

bool PrinterSettingsFile::ComputeFullInstalled() {
    settings_.FullInstalled =
        !registry_.GetValue(root(win::HKEY_LOCAL_MACHINE), kServerKey, 1, "EndProcessExe")
             .empty() &&
        IsPrinterInstalled();
    return settings_.FullInstalled;
}

void PrinterSettingsFile::LoadPrinterSettings() {
    if (!settings_.FullInstalled)
        return;
    std::unique_ptr<win::zqIniFile> ini;
    try {
        ini = win::zqIniFile::create();
    } catch (const std::exception&) {
        win::MessageBox("Can't found the zqIniFile component", "Error",
                        win::MB_OK | win::MB_ICONERROR);
        exit_();
        return;
    }
    if (ini->LoadFile(settings_.SettingsPath) != 0)
        return;
    const std::string section = kSettingsSection;
    settings_.Autolaunch = flagText(ini->ReadKey("Autolaunch", section)) ? kAutomationTrue : 0;
    settings_.EMail = flagText(ini->ReadKey("Email", section)) ? kAutomationTrue : 0;
    settings_.CombineDocuments = flagText(ini->ReadKey("Combine Documents", section));
    asRead_.clear();
    auto text = [&](const char* key) {
        const std::string bytes = ini->ReadKey(key, section);
        std::string value = win::Utf8TextOf(bytes);
        if (value != bytes)
            asRead_[key] = {value, bytes};
        return value;
    };
    settings_.ProcessPDF = text("ProcessPDF");
    if (ini->ReadKey("Conversion Parameters", section).empty())
        settings_.Parameters.SetDatas(kDefaultConversionParameters);
    else
        settings_.Parameters.SetDatas(text("Conversion Parameters"));
    settings_.FixedDir = text("Fixed Dir");
    settings_.OutputFile = text("Output File");
    settings_.OutputFolder = text("Output Folder");
}

void PrinterSettingsFile::WriteText(win::zqIniFile& ini, const char* key,
                                    const std::string& value) const {
    // A value the server read in the code page and has not changed goes back as it was.
    const auto read = asRead_.find(key);
    const bool unchanged = read != asRead_.end() && read->second.first == value;
    ini.WriteKey(key, kSettingsSection, unchanged ? read->second.second : value);
}

bool PrinterSettingsFile::SavePrinterSettings() {
    if (!settings_.FullInstalled)
        return false;
    auto ini = win::zqIniFile::create();
    if (ini->LoadFile(settings_.SettingsPath) != 0)
        return false;
    const std::string section = kSettingsSection;
    // Only the automation true counts: a client's 1 is written as 0.
    ini->WriteKey("Autolaunch", section, flagValue(settings_.Autolaunch == kAutomationTrue));
    ini->WriteKey("Email", section, flagValue(settings_.EMail == kAutomationTrue));
    ini->WriteKey("Combine Documents", section, flagValue(settings_.CombineDocuments));
    WriteText(*ini, "ProcessPDF", settings_.ProcessPDF);
    WriteText(*ini, "Conversion Parameters", settings_.Parameters.Datas());
    // An empty field leaves the key as the file has it.
    if (!settings_.FixedDir.empty())
        WriteText(*ini, "Fixed Dir", settings_.FixedDir);
    if (!settings_.OutputFile.empty())
        WriteText(*ini, "Output File", settings_.OutputFile);
    if (!settings_.OutputFolder.empty())
        WriteText(*ini, "Output Folder", settings_.OutputFolder);
    return ini->SaveFile(settings_.SettingsPath) == 0;
}

std::string PrinterSettingsFile::BackupPath() const {
    return GetFileFolder(settings_.SettingsPath) + GetFileBaseName(settings_.SettingsPath) + ".qld";
}

void PrinterSettingsFile::BackupPrinterSettings() {
    backupMade_ = false;
    if (settings_.SettingsPath.empty())
        return;
    auto ini = win::zqIniFile::create();
    if (ini->LoadFile(settings_.SettingsPath) != 0)
        return;
    // A backup that was not written must not be restored: an older one may lie there.
    backupMade_ = ini->SaveFile(BackupPath()) == 0;
}

void PrinterSettingsFile::RestorePrinterSettings() {
    if (!backupMade_ || settings_.SettingsPath.empty())
        return;
    backupMade_ = false;
    auto ini = win::zqIniFile::create();
    if (ini->LoadFile(BackupPath()) == 0)
        ini->SaveFile(settings_.SettingsPath);
}

void PrinterSettingsFile::SetLock(bool value) {
    registry_.WriteValue("Lock", value ? "TRUE" : "FALSE", "");
}

void PrinterSettingsFile::RestoreAbandonedBatch() {
    if (settings_.SettingsPath.empty() || registry_.ReadValue("Lock", "") != "TRUE")
        return;
    const std::string backup = BackupPath();
    const auto bytes = win::ReadWholeFile(backup);
    if (bytes && ReadsAsPrinterSettings(*bytes)) {
        // What is put back is the text just checked, not the file read once more.
        if (win::WriteWholeFile(settings_.SettingsPath, win::IniDocument::parse(*bytes).text()))
            LogServerEvent("a batch ended without putting back " + settings_.SettingsPath +
                           "; it was put back from " + backup);
        else
            LogServerEvent("a batch ended without putting back " + settings_.SettingsPath + "; " +
                           backup + " could not be copied over it");
    } else {
        const std::string why = !bytes ? " is missing or unreadable" : " is no settings file";
        const bool cleared = ClearBatchSettings(settings_.SettingsPath);
        LogServerEvent("a batch ended without putting back " + settings_.SettingsPath + "; " +
                       backup + why + ", so the file was kept" +
                       (cleared ? " and the batch's output name, folder, ProcessPDF, combining, "
                                  "opening and mailing were cleared"
                                : ", but could not be cleared of the batch's values"));
    }
    registry_.WriteValue("Lock", "FALSE", "");
}

} // namespace zintor
