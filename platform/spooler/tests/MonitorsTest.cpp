#include "SpoolerFixture.h"
#include "files/Files.h"
#include "machine/MachineSettings.h"
#include "registry/Registry.h"
#include "spooler/PrintQueue.h"

#include <functional>

namespace zq::spooler::test {
namespace {

using win::machine::WindowsVersion;

class Monitors : public SpoolerFixture {};

TEST_F(Monitors, AddingOneRecordsItsDllAndHoldsTheFileUntilItIsDeleted) {
    writeMonitorFile(kMonitorDll);
    ASSERT_TRUE(addMonitor()) << win::GetLastError();
    std::string dll;
    EXPECT_TRUE(win::registry::readString(
        win::HKEY_LOCAL_MACHINE, std::string(kPrint) + "\\Monitors\\" + kMonitor, "Driver", &dll));
    EXPECT_EQ(dll, kMonitorDll);

    const std::string file = systemDir_ + "\\" + kMonitorDll;
    EXPECT_FALSE(win::DeleteFile(file));
    EXPECT_EQ(win::GetLastError(), win::ERROR_SHARING_VIOLATION);
    EXPECT_EQ(win::OpenForWriting(file), nullptr);
    EXPECT_EQ(win::GetLastError(), win::ERROR_SHARING_VIOLATION);

    configurePort();
    ASSERT_TRUE(win::DeleteMonitor(nullptr, nullptr, kMonitor)) << win::GetLastError();
    EXPECT_FALSE(keyExists(std::string(kPrint) + "\\Monitors\\" + kMonitor));
    EXPECT_TRUE(win::DeleteFile(file)) << win::GetLastError();
}

TEST_F(Monitors, TheSetupProgramsOwnTreeDeleteLeavesNoMonitorBehind) {
    writeMonitorFile(kMonitorDll);
    ASSERT_TRUE(addMonitor());
    configurePort();
    ASSERT_EQ(
        win::SHDeleteKey(win::HKEY_LOCAL_MACHINE, std::string(kPrint) + "\\Monitors\\" + kMonitor),
        win::ERROR_SUCCESS);
    EXPECT_FALSE(win::DeleteMonitor(nullptr, nullptr, kMonitor));
    EXPECT_EQ(win::GetLastError(), win::ERROR_UNKNOWN_PRINT_MONITOR);
    EXPECT_TRUE(addMonitor()) << "a monitor whose key went can be added again";
}

TEST_F(Monitors, KeyWrittenBeforeTheMonitorDoesNotCountAsInstalled) {
    // The setup program creates the key for its port even when the registration failed.
    configurePort();
    writeMonitorFile(kMonitorDll);
    EXPECT_TRUE(addMonitor()) << win::GetLastError();
    EXPECT_TRUE(keyExists(std::string(kPrint) + "\\Monitors\\" + kMonitor + "\\Ports\\" + kPort));
}

TEST_F(Monitors, ASuccessfulCallLeavesTheLastErrorAsItWas) {
    writeMonitorFile(kMonitorDll);
    win::SetLastError(1234);
    ASSERT_TRUE(addMonitor());
    EXPECT_EQ(win::GetLastError(), 1234u);
    EXPECT_TRUE(win::DeleteMonitor(nullptr, nullptr, kMonitor));
    EXPECT_EQ(win::GetLastError(), 1234u);
}

struct ErrorCase {
    const char* what;
    std::function<void(SpoolerFixture&)> arrange;
    std::function<win::BOOL()> call;
    win::DWORD error;
};

class SpoolerErrors : public SpoolerFixture, public ::testing::WithParamInterface<ErrorCase> {
public:
    using SpoolerFixture::addDriver;
    using SpoolerFixture::addMonitor;
    using SpoolerFixture::addPrinter;
    using SpoolerFixture::installPrinter;
    using SpoolerFixture::stopSpooler;
    using SpoolerFixture::writeDriverFiles;
    using SpoolerFixture::writeMonitorFile;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.what;
}

TEST_P(SpoolerErrors, FailWithWindowsNumbers) {
    const auto& c = GetParam();
    c.arrange(*this);
    win::SetLastError(0);
    EXPECT_FALSE(c.call()) << c.what;
    EXPECT_EQ(win::GetLastError(), c.error) << c.what;
}

win::BOOL addPlainMonitor() {
    win::MONITOR_INFO_2 info{kMonitor, "", kMonitorDll};
    return win::AddMonitor(nullptr, 2, &info);
}

win::BOOL addPlainPrinter(const char* driver, const char* name = "P") {
    win::PRINTER_INFO_2 info;
    info.pPrinterName = name;
    info.pPortName = kPort;
    info.pDriverName = driver;
    win::HANDLE h = win::AddPrinter(nullptr, 2, &info);
    if (h)
        win::ClosePrinter(h);
    return h ? win::TRUE : win::FALSE;
}

win::BOOL openForAdministering() {
    win::HANDLE h = 0;
    win::PRINTER_DEFAULTS defaults{nullptr, nullptr, win::PRINTER_ALL_ACCESS};
    return win::OpenPrinter("P", &h, &defaults);
}

auto nothing = [](SpoolerFixture&) {};
auto withMonitorFile = [](SpoolerFixture& f) {
    static_cast<SpoolerErrors&>(f).writeMonitorFile(kMonitorDll);
};
auto withPrinter = [](SpoolerFixture& f) { static_cast<SpoolerErrors&>(f).installPrinter("P"); };
auto withoutRights = [](SpoolerFixture& f) {
    static_cast<SpoolerErrors&>(f).installPrinter("P");
    win::machine::setAdministrator(false);
};
auto stopped = [](SpoolerFixture& f) {
    static_cast<SpoolerErrors&>(f).installPrinter("P");
    static_cast<SpoolerErrors&>(f).stopSpooler();
};

INSTANTIATE_TEST_SUITE_P(
    Table, SpoolerErrors,
    ::testing::Values(
        ErrorCase{"AddMonitor without rights", withoutRights, addPlainMonitor,
                  win::ERROR_ACCESS_DENIED},
        ErrorCase{"AddPrinterDriver without rights", withoutRights,
                  [] {
                      win::DRIVER_INFO_3 info;
                      info.pName = "D";
                      info.pDriverPath = "pscript5.dll";
                      return win::AddPrinterDriver(nullptr, 3, &info);
                  },
                  win::ERROR_ACCESS_DENIED},
        ErrorCase{"AddPrinter without rights", withoutRights,
                  [] { return addPlainPrinter(kDriver); }, win::ERROR_ACCESS_DENIED},
        ErrorCase{"OpenPrinter for administering without rights", withoutRights,
                  openForAdministering, win::ERROR_ACCESS_DENIED},
        ErrorCase{"DeleteMonitor without rights", withoutRights,
                  [] { return win::DeleteMonitor(nullptr, nullptr, kMonitor); },
                  win::ERROR_ACCESS_DENIED},
        ErrorCase{"AddMonitor a second time", withPrinter, addPlainMonitor,
                  win::ERROR_PRINT_MONITOR_ALREADY_INSTALLED},
        ErrorCase{"AddPrinter of an existing printer", withPrinter,
                  [] { return addPlainPrinter(kDriver); }, win::ERROR_PRINTER_ALREADY_EXISTS},
        ErrorCase{"AddPrinter with an unknown driver", withPrinter,
                  [] { return addPlainPrinter("No Such Driver", "Q"); },
                  win::ERROR_UNKNOWN_PRINTER_DRIVER},
        ErrorCase{"DeletePrinterDriver of an unknown driver", nothing,
                  [] { return win::DeletePrinterDriver(nullptr, nullptr, "No Such Driver"); },
                  win::ERROR_UNKNOWN_PRINTER_DRIVER},
        ErrorCase{"AddMonitor whose DLL is not in the system folder", nothing, addPlainMonitor,
                  win::ERROR_MOD_NOT_FOUND},
        ErrorCase{"AddPrinterDriver whose files are not in the driver folder", nothing,
                  [] {
                      win::DRIVER_INFO_6 info;
                      info.cVersion = 3;
                      info.pName = "D";
                      info.pDriverPath = "pscript5.dll";
                      info.pDataFile = "zintorps5.ppd";
                      info.pConfigFile = "ps5ui.dll";
                      return win::AddPrinterDriver(nullptr, 6, &info);
                  },
                  win::ERROR_MOD_NOT_FOUND},
        ErrorCase{"AddMonitor while the service is stopped", stopped, addPlainMonitor,
                  win::RPC_S_SERVER_UNAVAILABLE},
        ErrorCase{"AddPrinterDriver while the service is stopped", stopped,
                  [] {
                      win::DRIVER_INFO_3 info;
                      return win::AddPrinterDriver(nullptr, 3, &info);
                  },
                  win::RPC_S_SERVER_UNAVAILABLE},
        ErrorCase{"OpenPrinter while the service is stopped", stopped,
                  [] {
                      win::HANDLE h = 0;
                      return win::OpenPrinter("P", &h, nullptr);
                  },
                  win::RPC_S_SERVER_UNAVAILABLE},
        ErrorCase{"EnumPrinters while the service is stopped", stopped,
                  [] {
                      std::vector<win::PRINTER_INFO_2> printers;
                      return win::EnumPrinters(win::PRINTER_ENUM_LOCAL, nullptr, 2, &printers);
                  },
                  win::RPC_S_SERVER_UNAVAILABLE},
        ErrorCase{"a print job while the service is stopped", stopped,
                  [] { return static_cast<win::BOOL>(win::spooler::PrintJob("P", "d", "x")); },
                  win::RPC_S_SERVER_UNAVAILABLE},
        ErrorCase{"a print job for an unknown printer", withPrinter,
                  [] { return static_cast<win::BOOL>(win::spooler::PrintJob("Q", "d", "x")); },
                  win::ERROR_INVALID_PRINTER_NAME},
        ErrorCase{"AddPrinter on a port no monitor has", withPrinter,
                  [] {
                      win::PRINTER_INFO_2 info;
                      info.pPrinterName = "Other";
                      info.pPortName = "NOPORT";
                      info.pDriverName = kDriver;
                      return static_cast<win::BOOL>(win::AddPrinter(nullptr, 2, &info) != 0);
                  },
                  win::ERROR_UNKNOWN_PORT},
        ErrorCase{"DeletePrinterDriver while a printer uses it", withPrinter,
                  [] { return win::DeletePrinterDriver(nullptr, nullptr, kDriver); },
                  win::ERROR_PRINTER_DRIVER_IN_USE},
        ErrorCase{"DeleteMonitor while a printer uses its port", withPrinter,
                  [] { return win::DeleteMonitor(nullptr, nullptr, kMonitor); },
                  win::ERROR_PRINT_MONITOR_IN_USE},
        ErrorCase{"AddMonitor at level 1", withMonitorFile,
                  [] {
                      win::MONITOR_INFO_2 info{kMonitor, "", kMonitorDll};
                      return win::AddMonitor(nullptr, 1, &info);
                  },
                  win::ERROR_INVALID_LEVEL},
        ErrorCase{"AddMonitor for another environment", withMonitorFile,
                  [] {
                      win::MONITOR_INFO_2 info{kMonitor, "Windows 4.0", kMonitorDll};
                      return win::AddMonitor(nullptr, 2, &info);
                  },
                  win::ERROR_INVALID_ENVIRONMENT},
        ErrorCase{"AddMonitor on another machine", withMonitorFile,
                  [] {
                      win::MONITOR_INFO_2 info{kMonitor, "", kMonitorDll};
                      return win::AddMonitor("\\\\server", 2, &info);
                  },
                  win::RPC_S_SERVER_UNAVAILABLE}));

} // namespace
} // namespace zq::spooler::test
