/*
 * Runs the setup program against a simulated Windows machine and reads back what it left: registry
 * values, files, log lines, message boxes, shell records, the printer and the PDF it prints. The
 * constructor installs hooks that record every pause into pauses_ and answer the setup's own path
 * from productFolder_, and the destructor removes them. A test calls useWindows and layDownProduct
 * first, since productFolder_ is empty until layDownProduct runs and setting, payload and logLines
 * all build on it. Then it adjusts settings, calls runSetup and queries.
 */
#include "SetupFixture.h"

#include "SetupApp.h"
#include "SetupHooks.h"
#include "files/Files.h"
#include "inifile/ProfileFiles.h"
#include "printer/ProductInstaller.h"
#include "registry/Registry.h"
#include "spooler/PrintQueue.h"
#include "spooler/Spooler.h"
#include "system/ServiceProcess.h"
#include "system/Shell.h"

#include <chrono>
#include <regex>

namespace setup::test {

using namespace std::chrono_literals;

RegValue Sz(const std::string& text) {
    // The stored string keeps its terminating zero, so "ZINTOR" compares as seven bytes of REG_SZ
    // data.
    return {win::REG_SZ, text + '\0'};
}

RegValue Dword(win::DWORD value) {
    std::string bytes(4, '\0');
    // Least significant byte first, so 300 becomes the bytes 0x2C 0x01 0x00 0x00.
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>(value >> (8 * i));
    return {win::REG_DWORD, bytes};
}

RegValue Binary(const std::string& bytes) {
    return {win::REG_BINARY, bytes};
}

void PrintTo(const RegValue& value, std::ostream* os) {
    *os << "type " << value.type << " \"";
    // Zero bytes are shown as \0 so that failure messages reveal terminators and separators.
    for (char c : value.bytes)
        *os << (c == '\0' ? std::string("\\0") : std::string(1, c));
    *os << '"';
}

SetupFixture::SetupFixture() {
    win::machine::setSetting("shell.open", "record");
    win::SetMessageBoxBackend(&boxes_);
    // Each pause is appended before onPause_ runs, so pauses_ holds every wait in order even when
    // a test reacts to one.
    SetSetupHooks({[this](win::DWORD ms) {
                       pauses_.push_back(ms);
                       if (onPause_)
                           onPause_(ms);
                   },
                   [this] { return productFolder_ + "setup.exe"; }});
}

SetupFixture::~SetupFixture() {
    // Cleared before the fixture dies, because both hooks capture this.
    SetSetupHooks({});
    win::SetMessageBoxBackend(nullptr);
    // Fails the test if the spooler process does not end within 30 seconds.
    EXPECT_TRUE(win::spooler::EndSpoolerProcess(30s));
}

void SetupFixture::layDownProduct(const std::string& installRoot) {
    installRoot_ = installRoot;
    zq::printer::InstallOptions options;
    options.installRoot = installRoot;
    productFolder_ = zq::printer::installProduct(options);
}

void SetupFixture::useWindows(win::machine::WindowsVersion version) {
    win::machine::setWindowsVersion(version);
}

void SetupFixture::setSetting(const std::string& key, const std::optional<std::string>& value) {
    const std::string file = productFolder_ + "res\\zintor.ini";
    if (value)
        ASSERT_TRUE(win::WritePrivateProfileString("Parameters", key, *value, file));
    else
        win::WritePrivateProfileString("Parameters", key, std::nullopt, file);
}

std::string SetupFixture::setting(const std::string& key) const {
    // An absent key reads as "<missing>", which lets tests tell an absent key from an empty one.
    return win::GetPrivateProfileString("Parameters", key, "<missing>",
                                        productFolder_ + "res\\zintor.ini");
}

void SetupFixture::runSetup(const std::string& arguments) {
    CSetupApp app;
    app.m_lpCmdLine = arguments;
    // InitInstance is expected to return false once the setup has run.
    EXPECT_FALSE(app.InitInstance());
}

std::vector<std::string> SetupFixture::logLines() const {
    auto text = content(productFolder_ + "res\\drivedir\\setup.log");
    std::vector<std::string> lines;
    if (!text)
        return lines;
    // The stamp "dd-dd-dd: dd:dd" is 15 characters, which substr(15) strips from each line.
    static const std::regex stamp(R"(^\d\d-\d\d-\d\d: \d\d:\d\d)");
    std::size_t start = 0;
    while (start < text->size()) {
        auto end = text->find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "a line without CR LF";
        std::string line = text->substr(start, end - start);
        // A final line without CR LF is still kept, and the loop stops after it.
        start = end == std::string::npos ? text->size() : end + 2;
        if (line.empty()) {
            lines.push_back(line); // behind a message that ends with a CR LF of its own
            continue;
        }
        EXPECT_TRUE(std::regex_search(line, stamp)) << line;
        lines.push_back(line.substr(15));
    }
    return lines;
}

std::vector<std::string> SetupFixture::boxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : boxes_.shown()) {
        // Every box must carry the executable's title; only the texts are returned.
        EXPECT_EQ(box.title, win::ExecutableTitle());
        texts.push_back(box.text);
    }
    return texts;
}

std::vector<std::string> SetupFixture::shellLines() const {
    return win::RecordedShellLines("shell-open.log");
}

std::vector<std::string> SetupFixture::broadcasts() const {
    return win::RecordedShellLines("broadcasts.log");
}

std::optional<RegValue> SetupFixture::value(const std::string& key, const std::string& name) const {
    win::HKEY handle = 0;
    // A nonzero result means the key could not be opened, so a missing key and a missing value
    // both give nullopt.
    if (win::RegOpenKeyEx(win::HKEY_LOCAL_MACHINE, key, 0, win::KEY_READ, &handle))
        return std::nullopt;
    RegValue found;
    win::DWORD size = 0;
    std::optional<RegValue> result;
    // The first query only learns the size; the second fills a buffer of that size.
    if (win::RegQueryValueEx(handle, name, &found.type, nullptr, &size) == win::ERROR_SUCCESS) {
        found.bytes.resize(size);
        win::RegQueryValueEx(handle, name, &found.type,
                             reinterpret_cast<win::BYTE*>(found.bytes.data()), &size);
        result = found;
    }
    win::RegCloseKey(handle);
    return result;
}

std::vector<std::string> SetupFixture::valueNames(const std::string& key) const {
    std::vector<std::string> names;
    win::HKEY handle = 0;
    if (win::RegOpenKeyEx(win::HKEY_LOCAL_MACHINE, key, 0, win::KEY_READ, &handle))
        return names;
    std::string name;
    // Enumeration stops at the first index that does not succeed, which keeps the names in the
    // registry's own order.
    for (win::DWORD i = 0; win::RegEnumValue(handle, i, &name) == win::ERROR_SUCCESS; ++i)
        names.push_back(name);
    win::RegCloseKey(handle);
    return names;
}

bool SetupFixture::keyExists(const std::string& key) const {
    return win::registry::keyExists(win::HKEY_LOCAL_MACHINE, key);
}

std::string SetupFixture::payload(const std::string& name) const {
    return productFolder_ + "res\\drivedir\\" + name;
}

std::optional<std::string> SetupFixture::content(const std::string& windowsPath) const {
    return win::ReadWholeFile(windowsPath);
}

std::string SetupFixture::systemDir() const {
    return win::GetSystemDirectory() + "\\";
}

std::string SetupFixture::driverDir() const {
    std::string folder;
    EXPECT_TRUE(win::GetPrinterDriverDirectory(nullptr, nullptr, 1, &folder));
    return folder + "\\";
}

bool SetupFixture::printerInstalled() const {
    std::vector<win::PRINTER_INFO_2> printers;
    // Only an exact name match counts.
    win::EnumPrinters(win::PRINTER_ENUM_LOCAL, nullptr, 4, &printers);
    for (const auto& printer : printers)
        if (printer.pPrinterName == "ZINTOR")
            return true;
    return false;
}

bool SetupFixture::printsAPdf(const std::string& document) {
    const std::string pdf = productFolder_ + "output\\" + document + ".pdf";
    // The old PDF is removed first so that a file from an earlier print cannot pass.
    win::DeleteFile(pdf);
    if (!win::spooler::PrintJob(
            "ZINTOR", document,
            "%!PS\n/Helvetica findfont 24 scalefont setfont 72 700 moveto (Hi) show showpage\n"))
        return false;
    if (!win::spooler::WaitForPrinterQueueEmpty("ZINTOR", 30s))
        return false;
    auto bytes = content(pdf);
    // Only the "%PDF-" header is checked, not the pages.
    return bytes && bytes->starts_with("%PDF-");
}

void SetupFixture::reboot() {
    ASSERT_TRUE(win::spooler::EndSpoolerProcess(30s));
}

void SetupFixture::stopSpooler() {
    // The service is marked stopped, then woken so it notices, and waited on for up to 30000 ms.
    win::host::setServiceRunning("Spooler", false);
    win::host::wakeServiceProcess("Spooler");
    win::host::waitServiceProcessEnd("Spooler", 30000);
}

} // namespace setup::test
