// The Excel route: a workbook printed sheet by sheet into one PDF, empty sheets skipped, an
// empty workbook reported, and the emptiness tests themselves.

#include "RouteFixture.h"
#include "automation/CreateObject.h"
#include "routes/EndOfJobWait.h"
#include "routes/OfficeRoutes.h"
#include "routes/WorkbookEmptiness.h"

namespace {

using win::automation::Variant;
using zq::fake::FakeSheet;
using zq::fake::FakeWorkbook;
using zq::fake::RouteFixture;

// Path every Excel test registers with the fake office and expects back verbatim, both in the Open
// calls and in the error texts.
const std::string kBook = "C:\\x\\book.xls";

// A sheet whose first cell holds text, which the emptiness test counts as not empty; a default
// FakeSheet{} counts as empty, as ASheetTest shows.
FakeSheet withValue() {
    FakeSheet sheet;
    sheet.firstCell = Variant("total");
    return sheet;
}

struct AnExcelRoute : RouteFixture {
    // "EndConvert" as it stood at each UsedRange call, one entry per sheet test, in call order.
    std::vector<std::string> endConvertAtSheetTest;

    void SetUp() override {
        RouteFixture::SetUp();
        // Gives the route an output file, so that "EndProcessFile" can be checked against it after
        // the run.
        host.settings.OutputFile = "C:\\x\\book.pdf";
        // Runs on every scripted call, but records only UsedRange reads, which each sheet's
        // emptiness test makes (a failing UsedRange throws out of IsSheetEmpty).
        office.script.onCall = [this](const zq::fake::CallRecord& call) {
            if (call.member == "UsedRange")
                endConvertAtSheetTest.push_back(host.Value("EndConvert"));
        };
    }
};

TEST_F(AnExcelRoute, PrintsTheSheetsThatHoldSomethingIntoOnePdf) {
    // Three sheets with a blank one in the middle, so Sheet2 must be skipped while Sheet1 and
    // Sheet3 go out.
    office.AddWorkbook(kBook, FakeWorkbook{{withValue(), FakeSheet{}, withValue()}});
    ASSERT_TRUE(host.SavePrinterSettings()); // as the batch does before the document
    // The counter is reset here, so the final count covers only the route's own saves.
    host.saves = 0;

    ASSERT_TRUE(zintor::ConvertExcelFile(host, kBook));
    EXPECT_EQ(printed, (std::vector<std::string>{"Sheet1", "Sheet3"}));
    EXPECT_EQ(office.script.CallsTo("Sheet1.PrintOut"),
              std::vector<std::string>{"Sheet1.PrintOut(ActivePrinter=String(\"ZINTOR\"), "
                                       "printtofile=Boolean(0), collate=Boolean(0))"});
    // The first sheet goes as the batch saved the document, the next one appended.
    EXPECT_EQ(combineAtPrint, (std::vector<std::string>{"0", "1"}));
    // "EndConvert" is "FALSE" before each sheet's test (the first three are the workbook's
    // emptiness test); the wait ran for the two printed sheets.
    EXPECT_EQ(endConvertAtSheetTest,
              (std::vector<std::string>{"TRUE", "TRUE", "TRUE", "FALSE", "FALSE", "FALSE"}));
    // Both prints happen with EndConvert reset to FALSE, and the TRUE at the end shows that the
    // wait after the last sheet completed.
    EXPECT_EQ(endConvertAtPrint, (std::vector<std::string>{"FALSE", "FALSE"}));
    // One settings save per printed sheet: two sheets, two saves, and the skipped Sheet2 adds
    // none.
    EXPECT_EQ(host.saves, 2);
    EXPECT_EQ(host.Value("EndConvert"), "TRUE");
    EXPECT_EQ(host.Value("EndProcessFile"), "C:\\x\\book.pdf");
    // The in-memory flag stays false while the file keeps "1", the value written for the appended
    // sheet.
    EXPECT_FALSE(host.settings.CombineDocuments);
    EXPECT_EQ(host.SettingsKey("Combine Documents"), "1");
    EXPECT_EQ(host.errors.type(), zintor::NoError);
}

TEST_F(AnExcelRoute, OpensAndClosesTheWorkbookTwiceWithoutSaving) {
    office.AddWorkbook(kBook, FakeWorkbook{{withValue()}});
    ASSERT_TRUE(zintor::ConvertExcelFile(host, kBook));
    const std::string open = "Workbooks.Open(fileName=String(\"C:\\x\\book.xls\"), "
                             "ReadOnly=Boolean(-1), UpdateLinks=Boolean(0), addtomru=Boolean(0))";
    // One Open for the emptiness test and one for printing, both read-only, without updating links
    // and without a recent-files entry.
    EXPECT_EQ(office.script.CallsTo("Workbooks.Open"), (std::vector<std::string>{open, open}));
    const std::string close = "Workbook.Close(savechanges=Boolean(0))";
    // Both opens are closed without saving.
    EXPECT_EQ(office.script.CallsTo("Workbook.Close"), (std::vector<std::string>{close, close}));
    // A single sheet goes out with Combine Documents "0", as the first document of a batch.
    EXPECT_EQ(combineAtPrint, std::vector<std::string>{"0"});
    // Both opens use one Excel instance, created once.
    EXPECT_EQ(office.Created("Excel.Application"), 1);
}

TEST_F(AnExcelRoute, ReportsAnEmptyWorkbookInEveryMode) {
    office.AddWorkbook(kBook, FakeWorkbook{{FakeSheet{}}});
    // Each of the three gestion modes gives the same error state, and none of them shows a box.
    for (const std::int32_t gestion : {zintor::None, zintor::DllMsgBox, zintor::AppMsgBox}) {
        host.errors.Clear();
        host.errors.gestion = gestion;
        EXPECT_FALSE(zintor::ConvertExcelFile(host, kBook));
        EXPECT_EQ(host.errors.type(), zintor::ExcelFileEmpty);
        EXPECT_EQ(host.errors.number(), static_cast<std::int32_t>(0x80040009u));
        // The text carries two spaces between the colon and the path.
        EXPECT_EQ(host.errors.text(), "Excel file empty :  " + kBook);
    }
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(printed.empty());
    // Three runs with one Open each: an empty workbook never reaches the printing pass, so it is
    // not opened a second time.
    EXPECT_EQ(office.script.CountOf("Workbooks.Open"), 3u);
}

// A workbook Excel cannot open (protected, damaged, gone) is not empty: the route tells why.
TEST_F(AnExcelRoute, ReportsWhyAWorkbookCannotBeOpened) {
    const std::string locked = "C:\\x\\locked.xls";
    office.AddWorkbook(locked, FakeWorkbook{{withValue()}});
    office.script.FailOn("Workbooks.Open", zq::fake::kExcelCannotOpen,
                         "The workbook is protected by a password");
    // A failing Open ends the route: one attempt, no Close because nothing was opened, and Excel's
    // own description in place of ExcelFileEmpty.
    EXPECT_FALSE(zintor::ConvertExcelFile(host, locked));
    EXPECT_EQ(host.errors.type(), zintor::Unknown);
    EXPECT_EQ(host.errors.text(), "Error n°1004 : The workbook is protected by a password");
    EXPECT_EQ(office.script.CountOf("Workbooks.Open"), 1u);
    EXPECT_EQ(office.script.CountOf("Workbook.Close"), 0u);
    EXPECT_TRUE(printed.empty());
}

TEST_F(AnExcelRoute, TellsACallThatDidNotAnswerRatherThanAnEmptyWorkbook) {
    office.AddWorkbook(kBook, FakeWorkbook{{withValue()}});
    // Excel's process was ended when the emptiness test's Open did not answer.
    office.script.FailOn("Workbooks.Open", win::automation::RPC_E_TIMEOUT,
                         "The server did not answer within 150 seconds; its process was ended");
    EXPECT_FALSE(zintor::ConvertExcelFile(host, kBook));
    EXPECT_EQ(host.errors.type(), zintor::Unknown);
    // Here the code appears as a signed 32-bit decimal, -2147417825.
    EXPECT_EQ(host.errors.text(), "Error n°-2147417825 : The server did not answer within 150 "
                                  "seconds; its process was ended");
    EXPECT_TRUE(printed.empty());
}

TEST_F(AnExcelRoute, CountsAWorkbookAsEmptyWhenExcelCannotStart) {
    office.FailCreation("Excel.Application", win::REGDB_E_CLASSNOTREG, "Class not registered");
    office.AddWorkbook(kBook, FakeWorkbook{{withValue()}});
    EXPECT_FALSE(zintor::ConvertExcelFile(host, kBook));
    // A failure to create Excel is reported as an empty workbook, not as Unknown, and still shows
    // no box.
    EXPECT_EQ(host.errors.type(), zintor::ExcelFileEmpty);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(AnExcelRoute, PrintsASheetWhoseTestFailsAndThenStopsWithoutWaiting) {
    office.AddWorkbook(kBook, FakeWorkbook{{withValue(), withValue()}});
    // For 0x800A03EC the text shows 1004, the low 16 bits (0x03EC), while 0x800706BE in
    // KnowsOnlyTheNotFoundNumber shows its full signed value.
    office.script.FailOn("Sheet1.UsedRange", static_cast<win::HRESULT>(0x800A03ECu),
                         "No used range");
    // Set to TRUE beforehand, so that the final FALSE proves the route reset it and then did not
    // wait; with Cue::Never a wait could end only by timeout.
    host.registry->WriteValue("EndConvert", "TRUE", "");
    endProcess.SetCue(zq::fake::FakeEndProcess::Cue::Never);

    EXPECT_FALSE(zintor::ConvertExcelFile(host, kBook));
    // Sheet1 is printed although its test threw, and the route stops before Sheet2 without saving
    // the settings.
    EXPECT_EQ(printed, std::vector<std::string>{"Sheet1"});
    EXPECT_EQ(host.saves, 0);
    EXPECT_EQ(host.Value("EndConvert"), "FALSE");
    EXPECT_EQ(host.errors.type(), zintor::Unknown);
    EXPECT_EQ(host.errors.text(), "Error n°1004 : No used range");
    // Both workbook opens are closed even though the route failed.
    EXPECT_EQ(office.script.CountOf("Workbook.Close"), 2u);
}

TEST_F(AnExcelRoute, LeavesTheWorkbookAfterASheetWhoseJobDidNotEndInTime) {
    office.AddWorkbook(kBook, FakeWorkbook{{withValue(), withValue(), withValue()}});
    // A timeout of 0.2, written as text under the server key, so that the job that never ends
    // fails quickly.
    host.registry->SetValue(static_cast<win::LONG>(win::HKEY_CURRENT_USER), zintor::kServerKey, 1,
                            "EndConvertTimeout", "0.2");
    endProcess.SetCue(zq::fake::FakeEndProcess::Cue::Never);

    EXPECT_FALSE(zintor::ConvertExcelFile(host, kBook));
    // No second sheet goes out unawaited, and the job that hung is taken off the printer.
    EXPECT_EQ(printed, std::vector<std::string>{"Sheet1"});
    // The hung job is deleted once, and the error carries the timeout's own number.
    EXPECT_EQ(host.jobDeletions, 1);
    EXPECT_EQ(host.errors.number(), zintor::kEndConvertTimeoutNumber);
    EXPECT_EQ(office.script.CountOf("Workbook.Close"), 2u);
}

TEST_F(AnExcelRoute, StopsTheWorkbookWhenTheSettingsCannotBeSaved) {
    office.AddWorkbook(kBook, FakeWorkbook{{withValue(), withValue(), withValue()}});
    // Saves fail from the fake's count 1 onward; the route stops after Sheet1 and still returns
    // true.
    host.failSavesFrom = 1;
    EXPECT_TRUE(zintor::ConvertExcelFile(host, kBook));
    EXPECT_EQ(printed, std::vector<std::string>{"Sheet1"});
    EXPECT_EQ(office.script.CountOf("Workbook.Close"), 2u);
}

TEST_F(AnExcelRoute, KnowsOnlyTheNotFoundNumber) {
    office.AddWorkbook(kBook, FakeWorkbook{{withValue()}});
    struct Case {
        std::uint32_t code;
        zintor::ZintorConverterError type;
        std::string text;
    };
    // Only 0x800A1436 maps to FileNotFound with its own text; 0x800706BE shows as -2147023170
    // (signed), and 0x800A11FD as 4605 (its low word 0x11FD).
    for (const Case& c : {Case{0x800A1436u, zintor::FileNotFound,
                               "Can't open C:\\x\\book.xls : convertion stopped"},
                          Case{0x800706BEu, zintor::Unknown, "Error n°-2147023170 : gone"},
                          Case{0x800A11FDu, zintor::Unknown, "Error n°4605 : gone"}}) {
        host.errors.Clear();
        // The failure fires once, so each case starts from a clean script.
        office.script.FailOn("Sheet1.PrintOut", static_cast<win::HRESULT>(c.code), "gone", 1);
        EXPECT_FALSE(zintor::ConvertExcelFile(host, kBook));
        EXPECT_EQ(host.errors.type(), c.type);
        EXPECT_EQ(host.errors.text(), c.text);
    }
}

struct ASheetTest : RouteFixture {};

TEST_F(ASheetTest, FindsASheetEmptyOnlyWithOneBlankCellAndNoCharts) {
    struct Case {
        const char* what;
        FakeSheet sheet;
        bool empty;
    };
    // Empty needs one used cell holding nothing or an empty string, with no chart count above
    // zero; a numeric zero is a value, so that sheet is not empty.
    const std::vector<Case> cases = {
        {"nothing", FakeSheet{}, true},
        {"empty text", FakeSheet{1, Variant(""), std::nullopt}, true},
        {"no chart", FakeSheet{1, Variant(), 0}, true},
        {"a value", FakeSheet{1, Variant("x"), std::nullopt}, false},
        {"a zero", FakeSheet{1, Variant(std::int32_t{0}), std::nullopt}, false},
        {"one chart", FakeSheet{1, Variant(), 1}, false},
        {"two cells", FakeSheet{2, Variant(), std::nullopt}, false},
    };
    for (const Case& c : cases) {
        office.AddWorkbook(kBook, FakeWorkbook{{c.sheet}});
        // A fresh, unset Excel handle and PendingError for each case; IsExcelFileEmpty fills them
        // in itself.
        win::automation::DispatchPtr excel;
        zintor::PendingError hung;
        EXPECT_EQ(
            zintor::mdlExcelTest::IsExcelFileEmpty(kBook, excel, std::chrono::seconds(150), hung),
            c.empty)
            << c.what;
    }
}

TEST_F(ASheetTest, CountsAFailedChartCountAsNotEmptyAndThrowsAFailedUsedRange) {
    office.AddWorkbook(kBook, FakeWorkbook{{FakeSheet{1, Variant(), 0}, FakeSheet{}}});
    auto excel = win::automation::CreateObject("Excel.Application");
    zintor::mdlExcelTest::OpenWorkbook(excel, kBook);
    auto sheets = zintor::mdlExcelTest::ActiveSheets(excel);
    // Sheets are fetched through Item with a 1-based index.
    auto sheet = [&](int i) {
        return win::automation::Call(sheets, "Item", {Variant(i)}).toObject();
    };

    // ChartObjects.Count fails once: the first check counts that failure as not empty, and the
    // second sees a blank cell and zero charts and finds the sheet empty.
    office.script.FailOn("ChartObjects.Count", win::E_FAIL, "no charts", 1);
    EXPECT_FALSE(zintor::mdlExcelTest::IsSheetEmpty(sheet(1)));
    EXPECT_TRUE(zintor::mdlExcelTest::IsSheetEmpty(sheet(1)));
    // A UsedRange failure escapes instead as ComError; once it is used up, the blank Sheet2 reads
    // as empty.
    office.script.FailOn("Sheet2.UsedRange", win::E_FAIL, "no used range", 1);
    EXPECT_THROW(zintor::mdlExcelTest::IsSheetEmpty(sheet(2)), win::ComError);
    EXPECT_TRUE(zintor::mdlExcelTest::IsSheetEmpty(sheet(2)));
}

} // namespace
