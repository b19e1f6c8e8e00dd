#include "PrinterFixture.h"
#include "printer/ProductLayout.h"
#include "printer/testing/PrinterInstallation.h"
#include "spooler/PrintQueue.h"
#include "testsupport/ProgramOutput.h"

namespace zq::printer::test {

namespace {

using namespace std::chrono_literals;

// The printer as the setup program installs it on Windows XP: the monitor from the product's
// payload, its port, a PostScript driver and the printer "ZINTOR" on "ZINTORPORT".
class ThroughTheSpooler : public PrinterFixture {
protected:
    ThroughTheSpooler() : PrinterFixture(false) { installPrinter(ProductLayout::fromRegistry()); }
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
    EXPECT_EQ(zq::test::PdfPageCount(host("C:\\out\\printed.pdf")), 2) << logText();
}

} // namespace

} // namespace zq::printer::test
