#include "OfficeFixture.h"

#include "files/Files.h"
#include "registry/Registry.h"
#include "spooler/PrintQueue.h"
#include "spooler/Spooler.h"
#include "system/ServiceProcess.h"
#include "system/Services.h"

#include <chrono>
#include <fstream>
#include <sstream>

namespace zq::office::test {

namespace {

constexpr const char* kPrint = "SYSTEM\\CurrentControlSet\\Control\\Print";

void installPrinter() {
    const std::string system = win::GetSystemDirectory();
    std::ofstream(*win::HostPath(system + "\\testmon.dll"))
        << "program=" << ZQ_TEST_MONITOR << "\n";
    win::MONITOR_INFO_2 monitor{"Test Monitor", "", "testmon.dll"};
    ASSERT_TRUE(win::AddMonitor(nullptr, 2, &monitor)) << win::GetLastError();
    win::HKEY key = 0;
    ASSERT_EQ(
        win::RegCreateKeyEx(win::HKEY_LOCAL_MACHINE,
                            std::string(kPrint) + "\\Monitors\\Test Monitor\\Ports\\ZINTORPORT", 0,
                            win::KEY_ALL_ACCESS, &key),
        win::ERROR_SUCCESS);
    win::RegCloseKey(key);

    std::string drivers;
    ASSERT_TRUE(win::GetPrinterDriverDirectory(nullptr, nullptr, 1, &drivers));
    for (const char* name : {"pscript5.dll", "zintorps5.ppd", "ps5ui.dll"}) {
        std::ofstream(*win::HostPath(drivers + "\\" + name)) << name;
    }
    win::DRIVER_INFO_3 driver;
    driver.cVersion = 3;
    driver.pName = "Test Printer Driver";
    driver.pDriverPath = drivers + "\\pscript5.dll";
    driver.pDataFile = drivers + "\\zintorps5.ppd";
    driver.pConfigFile = drivers + "\\ps5ui.dll";
    driver.pDefaultDataType = "RAW";
    ASSERT_TRUE(win::AddPrinterDriver(nullptr, 3, &driver)) << win::GetLastError();

    win::PRINTER_INFO_2 printer;
    printer.pPrinterName = "ZINTOR";
    printer.pPortName = "ZINTORPORT";
    printer.pDriverName = "Test Printer Driver";
    printer.pPrintProcessor = "winprint";
    win::HANDLE handle = win::AddPrinter(nullptr, 2, &printer);
    ASSERT_NE(handle, 0u) << win::GetLastError();
    win::ClosePrinter(handle);
}

} // namespace

OfficeFixture::OfficeFixture() {
    installPrinter();
}

OfficeFixture::~OfficeFixture() {
    // Leaves no spooler process behind.
    win::host::setServiceRunning("Spooler", false);
    win::host::wakeServiceProcess("Spooler");
    win::host::waitServiceProcessEnd("Spooler", 5000);
}

std::string OfficeFixture::writeFile(const std::string& name, const std::string& content) {
    const auto path = machine_.path() / "docs" / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
}

std::string OfficeFixture::printedJobs() {
    EXPECT_TRUE(win::spooler::WaitForPrinterQueueEmpty("ZINTOR", std::chrono::seconds(20)));
    std::ifstream in(machine_.path() / "monitor-jobs.log", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool OfficeFixture::officeRunningUnder(const std::filesystem::path& folder) {
    const std::string needle = folder.string();
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        if (text.str().find(needle) != std::string::npos &&
            text.str().find("soffice") != std::string::npos) {
            return true;
        }
    }
    return false;
}

void ExpectFailure(const std::function<void()>& call, win::HRESULT code) {
    try {
        call();
        ADD_FAILURE() << "the call did not fail";
    } catch (const win::ComError& e) {
        EXPECT_EQ(static_cast<std::uint32_t>(e.code()), static_cast<std::uint32_t>(code))
            << e.description();
    }
}

} // namespace zq::office::test
