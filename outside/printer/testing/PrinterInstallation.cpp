#include "PrinterInstallation.h"

#include "files/Files.h"
#include "printer/PortConfiguration.h"
#include "printer/ProductInstaller.h"
#include "registry/Registry.h"
#include "spooler/Spooler.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace zq::printer::test {

namespace {

// The port's values as the setup program writes them for the product's converter.
void writeProductPort(const ProductLayout& product) {
    using namespace win::registry;
    const auto hklm = win::HKEY_LOCAL_MACHINE;
    const std::string key =
        std::string(kMonitorsKey) + "\\" + kProductMonitor + "\\Ports\\ZINTORPORT";
    ASSERT_EQ(writeString(hklm, key, "Arguments",
                          "@" + product.responseFile() + " -sOutputFile=\"%1\" -c save pop -f -"),
              win::ERROR_SUCCESS);
    writeString(hklm, key, "Command", product.converter());
    writeDword(hklm, key, "Delay", 300);
    writeString(hklm, key, "Description", "ZINTOR Redirected Port");
    writeDword(hklm, key, "LogFileDebug", 0);
    writeString(hklm, key, "LogFileName", "");
    writeDword(hklm, key, "LogFileUse", 0);
    writeDword(hklm, key, "Output", 1);
    writeString(hklm, key, "Printer", "ZINTOR");
    writeDword(hklm, key, "PrintError", 0);
    writeDword(hklm, key, "RunUser", 0);
    writeDword(hklm, key, "ShowWindow", 2);
}

// The printer "ZINTOR" on the port "ZINTORPORT" with that driver.
void addZintorPrinter(const std::string& driverName) {
    win::PRINTER_INFO_2 printer;
    printer.pPrinterName = "ZINTOR";
    printer.pPortName = "ZINTORPORT";
    printer.pDriverName = driverName;
    printer.pPrintProcessor = "winprint";
    win::HANDLE handle = win::AddPrinter(nullptr, 2, &printer);
    ASSERT_NE(handle, 0u) << win::GetLastError();
    win::ClosePrinter(handle);
}

} // namespace

void installTestPrinter(const std::string& monitorProgram) {
    const std::string system = win::GetSystemDirectory();
    std::ofstream(*win::HostPath(system + "\\testmon.dll")) << "program=" << monitorProgram << "\n";
    win::MONITOR_INFO_2 monitor{"Test Monitor", "", "testmon.dll"};
    ASSERT_TRUE(win::AddMonitor(nullptr, 2, &monitor)) << win::GetLastError();
    win::HKEY key = 0;
    ASSERT_EQ(win::RegCreateKeyEx(win::HKEY_LOCAL_MACHINE,
                                  std::string(kMonitorsKey) + "\\Test Monitor\\Ports\\ZINTORPORT",
                                  0, win::KEY_ALL_ACCESS, &key),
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

    ASSERT_NO_FATAL_FAILURE(addZintorPrinter("Test Printer Driver"));
}

void installPrinter(const ProductLayout& product) {
    const std::string payload = product.payloadFolder();
    const std::string system = win::GetSystemDirectory() + "\\";
    ASSERT_TRUE(win::CopyFile(payload + "vexmon.dll", system + "vexmon.dll", win::FALSE));
    win::MONITOR_INFO_2 monitor{"ZINTOR Monitor", win::kEnvironmentWindowsNt, "vexmon.dll"};
    ASSERT_TRUE(win::AddMonitor(nullptr, 2, &monitor)) << win::GetLastError();
    // The setup program writes the port once the monitor is registered.
    ASSERT_NO_FATAL_FAILURE(writeProductPort(product));

    std::string drivers;
    ASSERT_TRUE(win::GetPrinterDriverDirectory(nullptr, win::kEnvironmentWindowsNt, 1, &drivers));
    for (const char* file : {"Pscript.dll", "Zintorui.dll", "Pscript.hlp", "gs.PPD"}) {
        ASSERT_TRUE(win::CopyFile(payload + file, drivers + "\\" + file, win::FALSE)) << file;
    }
    win::DRIVER_INFO_3 driver;
    driver.cVersion = 2;
    driver.pName = "ZINTOR Printer Driver";
    driver.pEnvironment = win::kEnvironmentWindowsNt;
    driver.pDriverPath = drivers + "\\pscript.dll";
    driver.pDataFile = drivers + "\\gs.PPD";
    driver.pConfigFile = drivers + "\\Zintorui.dll";
    driver.pHelpFile = drivers + "\\Pscript.hlp";
    driver.pDefaultDataType = "RAW";
    ASSERT_TRUE(win::AddPrinterDriver(nullptr, 3, &driver)) << win::GetLastError();

    ASSERT_NO_FATAL_FAILURE(addZintorPrinter("ZINTOR Printer Driver"));
}

ProductLayout installProductAndPrinter() {
    installProduct();
    ProductLayout product = ProductLayout::fromRegistry();
    installPrinter(product);
    return product;
}

} // namespace zq::printer::test
