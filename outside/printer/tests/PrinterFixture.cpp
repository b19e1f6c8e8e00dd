#include "PrinterFixture.h"

#include "files/Files.h"
#include "inifile/zqIniFile.h"
#include "printer/ChildProcess.h"
#include "printer/PortConfiguration.h"
#include "printer/ProductInstaller.h"
#include "printer/ProductLayout.h"
#include "registry/Registry.h"
#include "testsupport/ReadAll.h"

#include <fstream>

namespace zq::printer::test {

using zq::test::readAll;

namespace fs = std::filesystem;

namespace {

fs::path writeTemp(const fs::path& folder, const std::string& name, const std::string& data) {
    fs::path file = folder / name;
    std::ofstream(file, std::ios::binary) << data;
    return file;
}

} // namespace

std::string photoJob() {
    return "%!PS\n"
           "/Helvetica findfont 24 scalefont setfont 72 720 moveto (Photo) show\n"
           "/row 1800 string def\n"
           "72 300 translate 288 288 scale\n"
           "600 600 8 [600 0 0 -600 0 600]\n"
           "{ 0 1 1799 { row exch rand -16 bitshift 255 and put } for row }\n"
           "false 3 colorimage\n"
           "showpage\n";
}

std::string pdfJob() {
    std::string folder = (fs::temp_directory_path() / "zq-pdfjob-XXXXXX").string();
    if (!mkdtemp(folder.data()))
        return {};
    fs::path ps = writeTemp(folder, "hello.ps", kHelloJob);
    fs::path pdf = fs::path(folder) / "hello.pdf";
    ChildOptions options;
    options.input = ps;
    runAndWait({"/usr/bin/gs", "-q", "-sDEVICE=pdfwrite", "-dNOPAUSE", "-dBATCH",
                "-sOutputFile=" + pdf.string(), "-"},
               options, std::chrono::seconds(30));
    std::string data = readAll(pdf);
    fs::remove_all(folder);
    return data;
}

PrinterFixture::PrinterFixture(bool writePort) {
    productFolder_ = installProduct();
    if (writePort)
        configureProductPort();
}

void PrinterFixture::configureProductPort() {
    configurePort(productFolder_ + "res\\convert\\gswin32c.exe",
                  "@" + productFolder_ + "res\\pdfwrite.rsp -sOutputFile=\"%1\" -c save pop -f -");
}

void PrinterFixture::setSettings(const std::map<std::string, std::string>& values) {
    std::string file = ProductLayout::fromRegistry().settingsFile();
    auto ini = win::zqIniFile::create();
    ASSERT_EQ(ini->LoadFile(file), 0);
    for (const auto& [key, value] : values)
        ini->WriteKey(key, kSettingsSection, value);
    ASSERT_EQ(ini->SaveFile(file), 0);
}

void PrinterFixture::configurePort(const std::string& command, const std::string& arguments) {
    using namespace win;
    std::string key = std::string(kMonitorsKey) + "\\" + kProductMonitor + "\\Ports\\ZINTORPORT";
    ASSERT_EQ(registry::writeString(HKEY_LOCAL_MACHINE, key, "Arguments", arguments),
              ERROR_SUCCESS);
    registry::writeString(HKEY_LOCAL_MACHINE, key, "Command", command);
    registry::writeDword(HKEY_LOCAL_MACHINE, key, "Delay", 300);
    registry::writeString(HKEY_LOCAL_MACHINE, key, "Description", "ZINTOR Redirected Port");
    registry::writeDword(HKEY_LOCAL_MACHINE, key, "LogFileDebug", 0);
    registry::writeString(HKEY_LOCAL_MACHINE, key, "LogFileName", "");
    registry::writeDword(HKEY_LOCAL_MACHINE, key, "LogFileUse", 0);
    registry::writeDword(HKEY_LOCAL_MACHINE, key, "Output", 1);
    registry::writeString(HKEY_LOCAL_MACHINE, key, "Printer", "ZINTOR");
    registry::writeDword(HKEY_LOCAL_MACHINE, key, "PrintError", 0);
    registry::writeDword(HKEY_LOCAL_MACHINE, key, "RunUser", 0);
    registry::writeDword(HKEY_LOCAL_MACHINE, key, "ShowWindow", 2);
}

int PrinterFixture::printJob(const std::string& data, const std::string& document) {
    std::string id = std::to_string(++jobs_);
    ChildOptions options;
    options.input = writeTemp(machine_.path(), "job" + id + ".spl", data);
    fs::path monitor = programsBesideThisExecutable().portMonitor;
    auto result = runAndWait({monitor.string(), "--port", "ZINTORPORT", "--printer", "ZINTOR",
                              "--document", document, "--job", id},
                             options, std::chrono::seconds(60));
    EXPECT_TRUE(result.finished) << "the port monitor did not end";
    return result.exitCode;
}

fs::path PrinterFixture::host(const std::string& windowsPath) const {
    return win::HostPath(windowsPath).value_or(fs::path());
}

std::string PrinterFixture::logText() const {
    return readAll(host(ProductLayout::fromRegistry().logFile()));
}

std::string PrinterFixture::endConvert() const {
    std::string value;
    win::registry::readString(win::HKEY_CURRENT_USER, kServerKey, "EndConvert", &value);
    return value;
}

void PrinterFixture::setEndConvert(const std::string& value) {
    win::registry::writeString(win::HKEY_CURRENT_USER, kServerKey, "EndConvert", value);
}

std::string PrinterFixture::processPdfCommand() const {
    std::string exe;
    win::registry::readString(win::HKEY_LOCAL_MACHINE, kServerKey, kEndProcessExeValue, &exe);
    return exe + " -EndConvert";
}

} // namespace zq::printer::test
