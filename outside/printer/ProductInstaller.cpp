#include "printer/ProductInstaller.h"

#include "files/Files.h"
#include "inifile/IniDocument.h"
#include "machine/SelfExecutable.h"
#include "printer/ProductLayout.h"
#include "printer/ProductPayload.h"
#include "registry/Registry.h"

#include <fstream>
#include <stdexcept>

namespace zq::printer {

namespace {

namespace fs = std::filesystem;

void writeFile(const std::string& windowsPath, const std::string& content) {
    fs::path host = win::MachinePath(windowsPath).host();
    fs::create_directories(host.parent_path());
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out)
        throw std::runtime_error("cannot write " + host.string());
}

void copyProgram(const fs::path& from, const std::string& toWindowsPath) {
    fs::path to = win::MachinePath(toWindowsPath).host();
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    fs::permissions(to, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
}

void writeSettings(const ProductLayout& layout, bool quietSetup) {
    win::IniDocument ini = win::IniDocument::parse("");
    const std::string section = kSettingsSection;
    ini.setValue(section, "Autolaunch", "0");
    ini.setValue(section, "Email", "0");
    ini.setValue(section, "Combine Documents", "0");
    ini.setValue(section, "ProcessPDF", "");
    ini.setValue(section, "Conversion Parameters", kDefaultConversionParameters);
    ini.setValue(section, "Output Folder", layout.defaultOutputFolder());
    if (quietSetup)
        ini.setValue(section, "Quiet", "1");
    writeFile(layout.settingsFile(), ini.text());
}

// The converter's own options; the job's "Conversion Parameters" follow them and win.
constexpr const char* kResponseFile = "-sDEVICE=pdfwrite\n-dNOPAUSE\n-dBATCH\n-dSAFER\n";

std::string readme(const ProductLayout& layout) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>ZINTOR</title></head>\n"
           "<body><h1>ZINTOR</h1>\n<p>Print from any program to the printer ZINTOR to make a "
           "PDF file. Its settings are in " +
           layout.settingsFile() + ".</p></body></html>\n";
}

std::string editorReadme(const std::string& version) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Edrovan</title></head>\n"
           "<body><h1>Edrovan</h1>\n<p>The PDF editor of ZINTOR. This is version " +
           version + " of Edrovan.</p></body></html>\n";
}

} // namespace

ProductPrograms programsBesideThisExecutable() {
    const fs::path folder = win::host::selfExecutable().parent_path();
    return {folder / "zq-portmon", folder / "zq-endprocess", folder / "zq-gswin32c", {}};
}

fs::path setupBesideThisExecutable() {
    return win::host::selfExecutable().parent_path() / "setup";
}

std::string installProduct(const InstallOptions& options) {
    std::string root = options.installRoot;
    if (root.empty() || (root.back() != '\\' && root.back() != '/'))
        root += '\\';
    ProductLayout layout(root);
    for (const auto& file : payloadFiles(fs::absolute(options.programs.portMonitor).string()))
        writeFile(layout.payloadFolder() + file.name, file.content);
    writeFile(layout.readme(), readme(layout));
    writeFile(layout.editorReadme(), editorReadme(options.editorVersion));
    writeFile(layout.responseFile(), kResponseFile);
    copyProgram(options.programs.converterLauncher, layout.converter());
    copyProgram(options.programs.endProcess, layout.endProcessProgram());
    if (!options.programs.setup.empty())
        copyProgram(options.programs.setup, layout.setupProgram());
    fs::create_directories(win::MachinePath(layout.defaultOutputFolder()).host());
    writeSettings(layout, options.quietSetup);

    using namespace win;
    if (registry::writeString(HKEY_LOCAL_MACHINE, kProductKey, kProductPathValue, root) !=
            ERROR_SUCCESS ||
        registry::writeString(HKEY_LOCAL_MACHINE, kServerKey, kEndProcessExeValue,
                              layout.endProcessProgram()) != ERROR_SUCCESS)
        throw std::runtime_error("cannot record the product in the registry");
    return layout.productFolder();
}

} // namespace zq::printer
