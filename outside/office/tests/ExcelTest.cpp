#include "OfficeFixture.h"
#include "office/ExcelApplication.h"
#include "office/testing/SampleDocuments.h"

namespace zq::office::test {
namespace {

using namespace win::automation;

using ExcelTest = OfficeFixture;

// Two sheets: "Sales" with a text and a number, "Blank" with nothing.
const std::string kWorkbook = FlatSpreadsheet({{"Sales", "Total", 42}, {"Blank", "", 0}});

void openWorkbook(const DispatchPtr& excel, const std::string& file) {
    Call(Get(excel, "Workbooks").toObject(), "Open",
         {Named("fileName", file), Named("ReadOnly", true), Named("UpdateLinks", false),
          Named("addtomru", false)});
}

DispatchPtr sheets(const DispatchPtr& excel) {
    return Get(Get(excel, "ActiveWorkbook").toObject(), "Sheets").toObject();
}

// One Excel (one office process) for the whole road: its start takes seconds.
TEST_F(ExcelTest, ReadsSheetsPrintsOneSheetPerJobAndQuits) {
    const std::string book = writeFile("sales.fods", kWorkbook);
    DispatchPtr excel = CreateExcelApplication();

    ExpectFailure([&] { openWorkbook(excel, book + ".missing"); },
                  static_cast<win::HRESULT>(0x800A1436u));
    EXPECT_FALSE(Get(excel, "ActiveWorkbook").toObject());

    openWorkbook(excel, book);
    ASSERT_EQ(Get(sheets(excel), "Count").toLong(), 2);
    const DispatchPtr sales = Call(sheets(excel), "Item", {Variant(1)}).toObject();
    const DispatchPtr blank = Call(sheets(excel), "Item", {Variant(2)}).toObject();
    ExpectFailure([&] { Call(sheets(excel), "Item", {Variant(3)}); }, CTL_E_SUBSCRIPT_OUT_OF_RANGE);

    const DispatchPtr used = Get(sales, "UsedRange").toObject();
    EXPECT_EQ(Get(used, "Count").toLong(), 2);
    EXPECT_EQ(Call(used, "cells", {std::int16_t{1}, std::int16_t{1}}).toString(), "Total");
    const DispatchPtr empty = Get(blank, "UsedRange").toObject();
    EXPECT_EQ(Get(empty, "Count").toLong(), 1);
    EXPECT_TRUE(Call(empty, "cells", {std::int16_t{1}, std::int16_t{1}}).isEmpty());
    EXPECT_EQ(Get(Call(blank, "chartobjects").toObject(), "Count").toLong(), 0);

    Call(sales, "PrintOut",
         {Named("ActivePrinter", "ZINTOR"), Named("printtofile", false), Named("collate", false)});
    const std::string jobs = printedJobs();
    EXPECT_EQ(jobs.rfind("ZINTOR|ZINTORPORT|sales.fods|", 0), 0u) << jobs.substr(0, 80);
    EXPECT_NE(jobs.find("|%PDF-"), std::string::npos);

    Call(Get(excel, "ActiveWorkbook").toObject(), "Close", {Named("savechanges", false)});
    EXPECT_FALSE(Get(excel, "ActiveWorkbook").toObject());
    // A sheet of a closed workbook is gone with it.
    ExpectFailure([&] { Get(sales, "UsedRange"); }, static_cast<win::HRESULT>(0x800A03ECu));

    Call(excel, "Quit");
    EXPECT_FALSE(officeRunningUnder(machine_.path()));
}

} // namespace
} // namespace zq::office::test
