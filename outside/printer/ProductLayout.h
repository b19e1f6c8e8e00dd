#pragma once

// Where the printer product keeps its files on the machine. Every path is a Windows path
// built on the install root, which the registry value "Path" names with its trailing
// backslash, exactly as the conversion server and the setup program build theirs.

#include <string>
#include <string_view>

namespace zq::printer {

inline constexpr const char* kProductKey = "Software\\zintor";
inline constexpr const char* kProductPathValue = "Path";
inline constexpr const char* kServerKey = "Software\\Quenlow\\DLLs\\ZintorLib";
inline constexpr const char* kEndProcessExeValue = "EndProcessExe";
inline constexpr const char* kSettingsSection = "Parameters";
inline constexpr const char* kDefaultConversionParameters =
    "-sDEVICE=pdfwrite -q -dPDFSETTINGS=/default -dCompatibilityLevel=1.3 -dNOPAUSE -dBATCH";

class ProductLayout {
public:
    // The install root as the registry holds it; "C:\" when the value is missing or empty,
    // as the settings file then is C:\ZINTOR\res\zintor.ini for the server too.
    static ProductLayout fromRegistry();
    explicit ProductLayout(std::string installRoot) : root_(std::move(installRoot)) {}

    const std::string& installRoot() const { return root_; }
    std::string productFolder() const { return root_ + "zintor\\"; }
    std::string resFolder() const { return productFolder() + "res\\"; }
    std::string payloadFolder() const { return resFolder() + "drivedir\\"; }
    std::string settingsFile() const { return resFolder() + "zintor.ini"; }
    std::string converter() const { return resFolder() + "convert\\gswin32c.exe"; }
    std::string responseFile() const { return resFolder() + "pdfwrite.rsp"; }
    std::string readme() const { return productFolder() + "readme.html"; }
    std::string editorReadme() const { return resFolder() + "utilities\\readme.html"; }
    std::string endProcessProgram() const { return productFolder() + "endprocess.exe"; }
    std::string setupProgram() const { return productFolder() + "setup.exe"; }
    // The product's own log and the record of the last PDF it finished.
    std::string logFile() const { return productFolder() + "zintor.log"; }
    std::string stateFile() const { return resFolder() + "portmon.state"; }
    // Where a job goes when the settings name no folder.
    std::string defaultOutputFolder() const { return productFolder() + "output\\"; }

private:
    std::string root_;
};

} // namespace zq::printer
