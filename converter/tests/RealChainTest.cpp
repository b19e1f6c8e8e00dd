// The whole chain across processes, nothing played by a fake: a client creates cZintorConverter
// by name on a private bus, the bus starts ZintorLib, which creates Word, Excel and PowerPoint
// by name (zq-office, started by the bus, on headless LibreOffice); they print to the printer
// "ZINTOR" installed as the setup program installs it, and the spooler, the port monitor,
// Ghostscript and the end-process program make the PDFs and end the server's waits.

#include "ChainTesting.h"
#include "interface/ZintorLib.h"
#include "office/testing/SampleDocuments.h"

#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace win::automation;
using namespace zintor::chain;

namespace {

constexpr const char* kLetter = "{\\rtf1\\ansi Dear reader, this letter crossed the chain.\\par}";

// Two sheets with content: each becomes a page of the workbook's PDF.
const std::string kWorkbook =
    zq::office::test::FlatSpreadsheet({{"Sales", "Revenue", 42}, {"Costs", "Expenses", 7}});

const std::string kPresentation = zq::office::test::FlatPresentation("Quarterly slide");

TEST_F(TheRealChain, MakesOnePdfPerDocumentOnEachOfficeRoute) {
    const std::string letter = document("letter.rtf", kLetter);
    const std::string book = document("book.xls", kWorkbook);
    const std::string slides = document("slides.ppt", kPresentation);
    const std::string settingsBefore = readAll(RealChain::settingsFile());
    ASSERT_FALSE(settingsBefore.empty());
    Call(converter, "AddFile", {letter});
    Call(converter, "AddFile", {book});
    Call(converter, "AddFile", {slides});
    Call(converter, "StartBatch");
    ASSERT_NO_FATAL_FAILURE(runBatch());

    EXPECT_EQ(ended, (std::vector<std::string>{letter + " > C:\\docs\\letter.pdf ok",
                                               book + " > C:\\docs\\book.pdf ok",
                                               slides + " > C:\\docs\\slides.pdf ok"}))
        << Get(converter, "ErrLibelle").toString();
    EXPECT_EQ(Get(converter, "ErrType").toLong(), zintor::NoError);
    EXPECT_EQ(pageCount("C:\\docs\\letter.pdf"), 1);
    EXPECT_NE(textOf("C:\\docs\\letter.pdf").find("Dear reader"), std::string::npos);
    EXPECT_EQ(pageCount("C:\\docs\\book.pdf"), 2);
    const std::string sheets = textOf("C:\\docs\\book.pdf");
    EXPECT_NE(sheets.find("Revenue"), std::string::npos) << sheets;
    EXPECT_NE(sheets.find("Expenses"), std::string::npos) << sheets;
    EXPECT_EQ(pageCount("C:\\docs\\slides.pdf"), 1);
    EXPECT_NE(textOf("C:\\docs\\slides.pdf").find("Quarterly slide"), std::string::npos);
    EXPECT_EQ(readAll(RealChain::settingsFile()), settingsBefore);
}

TEST_F(TheRealChain, MergesADocumentAndAWorkbookIntoOnePdf) {
    const std::string letter = document("first.rtf", kLetter);
    const std::string book = document("second.xls", kWorkbook);
    const std::string settingsBefore = readAll(RealChain::settingsFile());
    Call(converter, "ConvertListOfFile",
         {Collection::fromStrings(std::vector<std::string>{letter, book})});
    ASSERT_NO_FATAL_FAILURE(runBatch());

    const std::string merged = "C:\\docs\\first.pdf";
    EXPECT_EQ(ended, (std::vector<std::string>{letter + " > " + merged + " ok",
                                               book + " > " + merged + " ok"}))
        << Get(converter, "ErrLibelle").toString();
    EXPECT_EQ(Get(converter, "ErrType").toLong(), zintor::NoError);
    EXPECT_EQ(pageCount(merged), 3);
    const std::string text = textOf(merged);
    EXPECT_NE(text.find("Dear reader"), std::string::npos) << text;
    EXPECT_NE(text.find("Expenses"), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(host("C:\\docs\\second.pdf")));
    EXPECT_EQ(readAll(RealChain::settingsFile()), settingsBefore);
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new RealChain);
    return RUN_ALL_TESTS();
}
