#include "Completion.h"

#include "InstallRoad.h"
#include "Payload.h"
#include "SetupRegistry.h"
#include "SetupSettings.h"
#include "SetupShell.h"
#include "framework/File.h"
#include "framework/WinApp.h"
#include "inifile/ProfileFiles.h"
#include "machine/AsciiCase.h"

#include <cctype>
#include <cstdlib>

namespace setup {

using namespace win;

namespace {

constexpr const char* kOpenPage = "rundll32.exe url.dll,FileProtocolHandler ";

// The leading decimal number of the text (blanks, a sign, digits, a fraction, an exponent);
// 0 when there is none.
float leadingNumber(const std::string& text) {
    const auto start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos)
        return 0;
    std::size_t digit = start + (text[start] == '+' || text[start] == '-' ? 1 : 0);
    if (digit >= text.size() ||
        !(std::isdigit(static_cast<unsigned char>(text[digit])) || text[digit] == '.'))
        return 0;
    return std::strtof(text.c_str() + start, nullptr);
}

} // namespace

std::string UninstallCommand(const std::string& installDir) {
    return "\"" + installDir + "zintor\\setup.exe\" uninstall";
}

bool WriteUninstallEntry() {
    const std::string installDir = GetInstallDir();
    HKEY key = 0;
    if (OpenOrCreateKey(HKEY_LOCAL_MACHINE, std::string(kUninstallKey) + "\\" + kUninstallEntry,
                        &key) != ERROR_SUCCESS)
        return true;
    SetString(key, "DisplayName", "Zintor");
    SetString(key, "UninstallString", UninstallCommand(installDir));
    RegCloseKey(key);
    return true;
}

void CheckEditorVersion(float minVersion) {
    const std::string readme = GetInstallDir() + "zintor\\res\\utilities\\readme.html";
    FileBytes read = ReadFileBytes(readme);
    if (read.failure != FileBytes::Failure::None)
        return;
    std::string text = asciiLower(read.bytes.substr(0, read.bytes.find('\0')));
    const std::string marker = "this is version ";
    const auto at = text.find(marker);
    if (at == std::string::npos)
        return;
    const float version = leadingNumber(text.substr(at + marker.size()));
    if (version + 0.0001f < minVersion)
        AfxMessageBox("Setup has detected you have an old version of Edrovan that is incompatible "
                      "with the latest version of zintor. The latest version of Edrovan is "
                      "available free at " +
                      ProductWebAddress() + ". Please upgrade.");
}

void CompleteInstall(const InstallRoad& road) {
    std::string page = kOpenPage + road.productFile("readme.html");
    if (road.rpcUnavailable) {
        AfxMessageBox("Setup has determined that you need to manually configure ZINTOR due to "
                      "the settings of your Remote Procedure Call service. Instructions will "
                      "follow.");
        const std::string html = road.productFile("res\\drivedir\\rpcinaccessible.html");
        try {
            CFile::Rename(road.productFile("res\\drivedir\\rpcinaccessible.tmp"), html);
        } catch (const CFileException&) {
            // Not there, or renamed by an earlier install: the page is opened as it is.
        }
        page = kOpenPage + html;
    } else {
        WriteUninstallEntry();
    }
    if (GetPrivateProfileString(kSettingsSection, "Quiet", "0", road.settingsFile()) == "0")
        StartProcess(page);
    WritePrivateProfileString(kSettingsSection, "Quiet", "0", road.settingsFile());
    CheckEditorVersion(4.5f);
}

} // namespace setup
