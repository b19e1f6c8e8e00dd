#include "routes/SettingsBackup.h"

#include "inifile/IniDocument.h"
#include "inifile/zqIniFile.h"
#include "routes/PrinterSettingsFile.h"

#include <algorithm>
#include <array>

namespace zintor {

namespace {

constexpr std::array<const char*, 8> kServerKeys = {
    "Autolaunch", "Email",       "Combine Documents", "ProcessPDF", "Conversion Parameters",
    "Fixed Dir",  "Output File", "Output Folder"};

bool isIniLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    const auto start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return true;
    line.remove_prefix(start);
    const auto end = line.find_last_not_of(" \t");
    return line.front() == ';' || line.front() == '#' ||
           (line.front() == '[' && line[end] == ']') || line.find('=') != std::string_view::npos;
}

} // namespace

bool ReadsAsPrinterSettings(std::string_view bytes) {
    if (bytes.find('\0') != std::string_view::npos)
        return false;
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        if (!isIniLine(bytes.substr(start, end - start)))
            return false;
        start = end + 1;
    }
    const win::IniDocument ini = win::IniDocument::parse(bytes);
    for (const char* key : kServerKeys) {
        if (ini.value(kSettingsSection, key))
            return true;
    }
    return false;
}

bool ClearBatchSettings(const std::string& settingsPath) {
    auto ini = win::zqIniFile::create();
    if (ini->LoadFile(settingsPath) != 0)
        return false;
    for (const char* key : {"Output File", "Output Folder", "ProcessPDF"})
        ini->WriteKey(key, kSettingsSection, "");
    for (const char* key : {"Combine Documents", "Autolaunch", "Email"})
        ini->WriteKey(key, kSettingsSection, std::int16_t{0});
    return ini->SaveFile(settingsPath) == 0;
}

} // namespace zintor
