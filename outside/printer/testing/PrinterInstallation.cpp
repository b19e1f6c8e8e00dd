#include "PrinterInstallation.h"

#include "files/Files.h"
#include "printer/PortConfiguration.h"
#include "printer/ProductInstaller.h"
#include "registry/Registry.h"
#include "spooler/Spooler.h"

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

} // namespace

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

    win::PRINTER_INFO_2 printer;
    printer.pPrinterName = "ZINTOR";
    printer.pPortName = "ZINTORPORT";
    printer.pDriverName = "ZINTOR Printer Driver";
    printer.pPrintProcessor = "winprint";
    win::HANDLE handle = win::AddPrinter(nullptr, 2, &printer);
    ASSERT_NE(handle, 0u) << win::GetLastError();
    win::ClosePrinter(handle);
}

ProductLayout installProductAndPrinter() {
    installProduct();
    ProductLayout product = ProductLayout::fromRegistry();
    installPrinter(product);
    return product;
}

} // namespace zq::printer::test
