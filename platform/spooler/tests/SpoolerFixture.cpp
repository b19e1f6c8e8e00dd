#include "SpoolerFixture.h"

#include "files/Files.h"
#include "registry/Registry.h"
#include "spooler/PrintQueue.h"
#include "system/ServiceProcess.h"
#include "system/Services.h"
#include "testsupport/ReadAll.h"

#include <chrono>
#include <fstream>
#include <thread>

namespace zq::spooler::test {

SpoolerFixture::SpoolerFixture() {
    systemDir_ = win::GetSystemDirectory();
    EXPECT_TRUE(win::GetPrinterDriverDirectory(nullptr, nullptr, 1, &driverDir_));
}

SpoolerFixture::~SpoolerFixture() {
    // Leaves no spooler process behind for the next test.
    win::host::setServiceRunning("Spooler", false);
    win::host::wakeServiceProcess("Spooler");
    win::host::waitServiceProcessEnd("Spooler", 30000);
}

std::filesystem::path SpoolerFixture::host(const std::string& windowsPath) const {
    auto path = win::HostPath(windowsPath);
    EXPECT_TRUE(path) << windowsPath;
    return path.value_or(std::filesystem::path());
}

void SpoolerFixture::writeMonitorFile(const std::string& dll, const std::string& program) {
    std::ofstream(host(win::GetSystemDirectory() + "\\" + dll))
        << "; test port monitor\nprogram=" << program << "\n";
}

win::BOOL SpoolerFixture::addMonitor(const std::string& name, const std::string& dll) {
    win::MONITOR_INFO_2 info{name, "", dll};
    return win::AddMonitor(nullptr, 2, &info);
}

void SpoolerFixture::configurePort(const std::string& monitor, const std::string& port) {
    win::HKEY key = 0;
    ASSERT_EQ(
        win::RegCreateKeyEx(win::HKEY_LOCAL_MACHINE,
                            std::string(kPrint) + "\\Monitors\\" + monitor + "\\Ports\\" + port, 0,
                            win::KEY_ALL_ACCESS, &key),
        win::ERROR_SUCCESS);
    win::RegCloseKey(key);
}

void SpoolerFixture::writeDriverFiles() {
    std::string folder;
    ASSERT_TRUE(win::GetPrinterDriverDirectory(nullptr, nullptr, 1, &folder));
    for (const char* name :
         {"pscript5.dll", "zintorps5.PPD", "ps5ui.dll", "Pscript.drv", "vexdriver.SPD"})
        std::ofstream(host(folder + "\\" + name)) << name;
}

win::BOOL SpoolerFixture::addDriver(const std::string& name) {
    std::string folder;
    win::GetPrinterDriverDirectory(nullptr, nullptr, 1, &folder);
    win::DRIVER_INFO_3 info;
    info.cVersion = 3;
    info.pName = name;
    info.pDriverPath = folder + "\\pscript5.dll";
    info.pDataFile = folder + "\\zintorps5.ppd";
    info.pConfigFile = folder + "\\ps5ui.dll";
    info.pDefaultDataType = "RAW";
    return win::AddPrinterDriver(nullptr, 3, &info);
}

win::BOOL SpoolerFixture::addPrinter(const std::string& name, const std::string& port,
                                     const std::string& driver) {
    win::PRINTER_INFO_2 info;
    info.pPrinterName = name;
    info.pPortName = port;
    info.pDriverName = driver;
    info.pPrintProcessor = "winprint";
    win::HANDLE printer = win::AddPrinter(nullptr, 2, &info);
    if (!printer)
        return win::FALSE;
    win::ClosePrinter(printer);
    return win::TRUE;
}

void SpoolerFixture::installPrinter(const std::string& name) {
    if (!keyExists(std::string(kPrint) + "\\Monitors\\" + kMonitor)) {
        writeMonitorFile(kMonitorDll);
        ASSERT_TRUE(addMonitor()) << win::GetLastError();
        configurePort();
        writeDriverFiles();
        ASSERT_TRUE(addDriver()) << win::GetLastError();
    }
    ASSERT_TRUE(addPrinter(name)) << win::GetLastError();
}

std::vector<std::string> SpoolerFixture::monitorJobs() const {
    std::vector<std::string> lines;
    std::ifstream in(machine_.path() / "monitor-jobs.log");
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

std::string SpoolerFixture::spoolerLog() const {
    return zq::test::readAll(machine_.path() / "spooler.log");
}

bool SpoolerFixture::keyExists(const std::string& key) const {
    return win::registry::keyExists(win::HKEY_LOCAL_MACHINE, key);
}

win::DWORD SpoolerFixture::spoolerState() {
    win::SC_HANDLE manager = win::OpenSCManager(nullptr, nullptr, win::SC_MANAGER_CONNECT);
    win::SC_HANDLE service = win::OpenService(manager, "Spooler", win::SERVICE_QUERY_STATUS);
    win::SERVICE_STATUS status;
    EXPECT_TRUE(win::QueryServiceStatus(service, &status));
    win::CloseServiceHandle(service);
    win::CloseServiceHandle(manager);
    return status.dwCurrentState;
}

bool SpoolerFixture::waitForSpoolerState(win::DWORD state) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (spoolerState() != state) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void SpoolerFixture::stopSpooler() {
    win::SC_HANDLE manager = win::OpenSCManager(nullptr, nullptr, win::SC_MANAGER_ALL_ACCESS);
    ASSERT_NE(manager, 0u) << win::GetLastError();
    win::SC_HANDLE service = win::OpenService(manager, "Spooler", win::SERVICE_STOP);
    win::SERVICE_STATUS status;
    EXPECT_TRUE(win::ControlService(service, win::SERVICE_CONTROL_STOP, &status));
    win::CloseServiceHandle(service);
    win::CloseServiceHandle(manager);
    EXPECT_TRUE(waitForSpoolerState(win::SERVICE_STOPPED));
}

void SpoolerFixture::startSpooler() {
    win::SC_HANDLE manager = win::OpenSCManager(nullptr, nullptr, win::SC_MANAGER_ALL_ACCESS);
    ASSERT_NE(manager, 0u) << win::GetLastError();
    win::SC_HANDLE service = win::OpenService(manager, "Spooler", win::SERVICE_START);
    EXPECT_TRUE(win::StartService(service, 0, nullptr)) << win::GetLastError();
    win::CloseServiceHandle(service);
    win::CloseServiceHandle(manager);
    EXPECT_TRUE(waitForSpoolerState(win::SERVICE_RUNNING));
    // Running is what the service manager says; the process it started loads the monitors
    // in its own time, and says so once it has.
    EXPECT_TRUE(win::host::waitServiceReady("Spooler", 30000));
}

} // namespace zq::spooler::test
