#include "OfficeFixture.h"
#include "office/ExcelApplication.h"
#include "office/testing/SampleDocuments.h"
#include "registry/Registry.h"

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
    // A sheet of a closed workbook is gone with it, also once the file is open again.
    ExpectFailure([&] { Get(sales, "UsedRange"); }, static_cast<win::HRESULT>(0x800A03ECu));
    openWorkbook(excel, book);
    ExpectFailure([&] { Get(sales, "UsedRange"); }, static_cast<win::HRESULT>(0x800A03ECu));
    EXPECT_EQ(Get(sheets(excel), "Count").toLong(), 2);

    Call(excel, "Quit");
    EXPECT_FALSE(officeRunningUnder(machine_.path()));
}

// CSV is read as Excel reads it for the user's locale: fields split at the list separator (a
// semicolon where the decimal separator is a comma) or at a "sep=" first line, numbers in
// the locale's own writing, text in UTF-8 or else the machine's code page.
TEST_F(ExcelTest, ReadsCsvAsExcelDoesForTheUsersLocale) {
    const struct {
        const char* locale;
        std::string content;
        std::int32_t usedCells;
        Variant firstCell;
    } cases[] = {
        {"00000409", "Item,Price\r\nApple,1.5\r\n", 4, Variant("Item")},
        {"0000040C", "1,5;2\r\n3;4\r\n", 4, Variant(1.5)},
        {"00000409", "a;b\r\nc;d\r\n", 2, Variant("a;b")},
        {"00000409", "sep=;\r\n2.5;3\r\n", 2, Variant(2.5)},
        {"00000409", "\r\n,\r\nName,Qty\r\n\r\nPen,3\r\n", 6, Variant("Name")},
        {"00000409", "Caf\xe9,1\r\n", 2, Variant("Caf\xc3\xa9")},
        {"00000407",
         "\xef\xbb\xbfGr\xc3\xbc\xc3\x9f"
         "e;2,25\n",
         2,
         Variant("Gr\xc3\xbc\xc3\x9f"
                 "e")},
    };
    DispatchPtr excel = CreateExcelApplication();
    int n = 0;
    for (const auto& c : cases) {
        win::registry::writeString(win::HKEY_CURRENT_USER, "Control Panel\\International", "Locale",
                                   c.locale);
        const std::string file = writeFile("table" + std::to_string(++n) + ".csv", c.content);
        openWorkbook(excel, file);
        const DispatchPtr used =
            Get(Call(sheets(excel), "Item", {Variant(1)}).toObject(), "UsedRange").toObject();
        EXPECT_EQ(Get(used, "Count").toLong(), c.usedCells) << c.content;
        const Variant first = Call(used, "cells", {std::int16_t{1}, std::int16_t{1}});
        EXPECT_EQ(first.type(), c.firstCell.type()) << c.content;
        EXPECT_EQ(first.toString(), c.firstCell.toString()) << c.content;
        Call(Get(excel, "ActiveWorkbook").toObject(), "Close", {Named("savechanges", false)});
    }
    Call(excel, "Quit");
}

TEST_F(ExcelTest, SaysWhenAWorkbookIsProtectedOrDamaged) {
    const struct {
        std::string file;
        std::string says;
    } cases[] = {
        {fixture("protected.xls"), "protected by a password"},
        {fixture("book.xls", true), "damaged"},
        {writeFile("letter.xls", "{\\rtf1\\ansi A letter\\par}"), "damaged"},
    };
    DispatchPtr excel = CreateExcelApplication();
    for (const auto& c : cases) {
        try {
            openWorkbook(excel, c.file);
            ADD_FAILURE() << c.file << " opened";
        } catch (const win::ComError& e) {
            EXPECT_EQ(static_cast<std::uint32_t>(e.code()), 0x800A03ECu) << e.description();
            EXPECT_NE(e.description().find(c.says), std::string::npos) << e.description();
        }
        EXPECT_FALSE(Get(excel, "ActiveWorkbook").toObject());
    }
    openWorkbook(excel, fixture("book.xls"));
    EXPECT_EQ(Get(sheets(excel), "Count").toLong(), 1);
    Call(excel, "Quit");
}

} // namespace
} // namespace zq::office::test
