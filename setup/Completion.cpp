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
#include <charconv>
#include <limits>
#include <string_view>

namespace setup {

using namespace win;

namespace {

constexpr const char* kOpenPage = "rundll32.exe url.dll,FileProtocolHandler ";

// The leading decimal number of the text (blanks, a sign, digits, a fraction, an exponent);
// 0 when there is none. Decimal only, in any locale: "0x5" reads as 0, not as 5.
float leadingNumber(const std::string& text) {
    auto at = text.find_first_not_of(" \t\n\v\f\r");
    if (at == std::string::npos)
        return 0;
    const bool negative = text[at] == '-';
    if (text[at] == '+' || negative)
        ++at;
    if (at >= text.size() ||
        !(std::isdigit(static_cast<unsigned char>(text[at])) || text[at] == '.'))
        return 0;
    float number = 0;
    const char* first = text.data() + at;
    const auto [end, error] =
        std::from_chars(first, text.data() + text.size(), number, std::chars_format::general);
    if (error == std::errc::invalid_argument)
        return 0;
    if (error == std::errc::result_out_of_range) {
        // Too large reads as infinite, too small as 0.
        const std::string_view read(first, static_cast<std::size_t>(end - first));
        const auto exponent = read.find_first_of("eE");
        const bool tiny = exponent != std::string_view::npos && exponent + 1 < read.size() &&
                          read[exponent + 1] == '-';
        number = tiny ? 0 : std::numeric_limits<float>::infinity();
    }
    return negative ? -number : number;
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

std::string ShowRpcInstructions(const InstallRoad& road) {
    AfxMessageBox("Setup has determined that you need to manually configure ZINTOR due to the "
                  "settings of your Remote Procedure Call service. Instructions will follow.");
    const std::string html = road.productFile("res\\drivedir\\rpcinaccessible.html");
    try {
        CFile::Rename(road.productFile("res\\drivedir\\rpcinaccessible.tmp"), html);
    } catch (const CFileException&) {
        // Not there, or renamed by an earlier install: the page is opened as it is.
    }
    return kOpenPage + html;
}

void OpenPageUnlessQuiet(const InstallRoad& road, const std::string& pageCommand) {
    if (GetPrivateProfileString(kSettingsSection, "Quiet", "0", road.settingsFile()) == "0")
        StartProcess(pageCommand);
}

void CompleteInstall(const InstallRoad& road) {
    std::string page = kOpenPage + road.productFile("readme.html");
    if (road.rpcUnavailable)
        page = ShowRpcInstructions(road);
    else
        WriteUninstallEntry();
    OpenPageUnlessQuiet(road, page);
    WritePrivateProfileString(kSettingsSection, "Quiet", "0", road.settingsFile());
    CheckEditorVersion(4.5f);
}

} // namespace setup
