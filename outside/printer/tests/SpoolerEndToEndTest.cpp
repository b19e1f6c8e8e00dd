#include "PrinterFixture.h"
#include "files/Files.h"
#include "printer/ProductLayout.h"
#include "spooler/PrintQueue.h"
#include "spooler/Spooler.h"

namespace zq::printer::test {

namespace {

using namespace std::chrono_literals;

// The printer as the setup program installs it on Windows XP: the monitor from the product's
// payload, its port, a PostScript driver and the printer "ZINTOR" on "ZINTORPORT".
class ThroughTheSpooler : public PrinterFixture {
protected:
    ThroughTheSpooler() : PrinterFixture(false) {
        std::string payload = ProductLayout::fromRegistry().payloadFolder();
        std::string system = win::GetSystemDirectory() + "\\";
        EXPECT_TRUE(win::CopyFile(payload + "vexmon.dll", system + "vexmon.dll", win::FALSE));
        win::MONITOR_INFO_2 monitor{"ZINTOR Monitor", win::kEnvironmentWindowsNt, "vexmon.dll"};
        EXPECT_TRUE(win::AddMonitor(nullptr, 2, &monitor)) << win::GetLastError();
        configureProductPort();

        std::string drivers;
        EXPECT_TRUE(
            win::GetPrinterDriverDirectory(nullptr, win::kEnvironmentWindowsNt, 1, &drivers));
        for (const char* file : {"Pscript.dll", "Zintorui.dll", "Pscript.hlp", "gs.PPD"})
            EXPECT_TRUE(win::CopyFile(payload + file, drivers + "\\" + file, win::FALSE)) << file;
        win::DRIVER_INFO_3 driver;
        driver.cVersion = 2;
        driver.pName = "ZINTOR Printer Driver";
        driver.pEnvironment = win::kEnvironmentWindowsNt;
        driver.pDriverPath = drivers + "\\pscript.dll";
        driver.pDataFile = drivers + "\\gs.PPD";
        driver.pConfigFile = drivers + "\\Zintorui.dll";
        driver.pHelpFile = drivers + "\\Pscript.hlp";
        driver.pDefaultDataType = "RAW";
        EXPECT_TRUE(win::AddPrinterDriver(nullptr, 3, &driver)) << win::GetLastError();

        win::PRINTER_INFO_2 printer;
        printer.pPrinterName = "ZINTOR";
        printer.pPortName = "ZINTORPORT";
        printer.pDriverName = "ZINTOR Printer Driver";
        printer.pPrintProcessor = "winprint";
        win::HANDLE handle = win::AddPrinter(nullptr, 2, &printer);
        EXPECT_NE(handle, 0u) << win::GetLastError();
        win::ClosePrinter(handle);
    }
};

TEST_F(ThroughTheSpooler, JobsPrintedToZintorBecomeOnePdfAndEachReportsItsEnd) {
    setSettings({{"Output Folder", "C:\\out\\"},
                 {"Output File", "printed"},
                 {"ProcessPDF", processPdfCommand()}});
    for (const char* combine : {"0", "1"}) {
        setSettings({{"Combine Documents", combine}});
        setEndConvert("FALSE");
        ASSERT_NE(win::spooler::PrintJob("ZINTOR", "Hello", kHelloJob), 0u) << win::GetLastError();
        ASSERT_TRUE(win::spooler::WaitForPrinterQueueEmpty("ZINTOR", 30s));
        EXPECT_EQ(endConvert(), "TRUE") << logText();
    }
    EXPECT_EQ(pageCount(host("C:\\out\\printed.pdf")), 2) << logText();
}

} // namespace

} // namespace zq::printer::test
