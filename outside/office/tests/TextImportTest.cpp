#include "office/TextImport.h"

#include "office/RegionalSettings.h"
#include "registry/Registry.h"
#include "testsupport/TestMachine.h"

#include <gtest/gtest.h>

namespace zq::office {
namespace {

TEST(TextImport, TakesUnicodeOnlyWhenTheBytesAreUnicode) {
    const struct {
        std::string head;
        bool complete;
        TextEncoding encoding;
    } cases[] = {
        {"plain ASCII", true, TextEncoding::Utf8},
        {"Gr\xc3\xbc\xc3\x9f"
         "e \xe2\x82\xac",
         true, TextEncoding::Utf8},
        {"Caf\xe9 \x80", true, TextEncoding::CodePage},
        {"\xef\xbb\xbf"
         "Caf\xe9",
         true, TextEncoding::Utf8},
        {"\xff\xfeH\0i\0", true, TextEncoding::Utf16},
        // A character cut at the end of a partial read is not held against UTF-8.
        {"euro \xe2\x82", false, TextEncoding::Utf8},
        {"euro \xe2\x82", true, TextEncoding::CodePage},
        // Overlong forms and surrogates are not UTF-8.
        {"\xc0\xaf", true, TextEncoding::CodePage},
        {"\xed\xa0\x80", true, TextEncoding::CodePage},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DetectTextEncoding(c.head, c.complete), c.encoding) << c.head;
    }
    EXPECT_EQ(PlainTextOptions(TextEncoding::CodePage, 1252), "MS_1252,CRLF,,");
    EXPECT_EQ(PlainTextOptions(TextEncoding::CodePage, 437), "MS_1252,CRLF,,");
}

TEST(TextImport, SplitsCsvAtTheLocaleSeparatorOrTheFilesOwnHint) {
    // separator, text quote, character set (76 UTF-8, 1 Windows-1252), first line, -,
    // locale, quoted fields as text, numbers and dates recognised.
    EXPECT_EQ(CsvOptions("a,b\r\n", true, ',', 0x0409, 1252), "44,34,76,1,,1033,false,true");
    EXPECT_EQ(CsvOptions("a;b\r\n", true, ';', 0x040C, 1252), "59,34,76,1,,1036,false,true");
    EXPECT_EQ(CsvOptions("sep=|\r\na|b\r\n", true, ',', 0x0409, 1252),
              "124,34,76,2,,1033,false,true");
    EXPECT_EQ(CsvOptions("\xef\xbb\xbfSEP=;\na;b", true, ',', 0x0409, 1252),
              "59,34,76,2,,1033,false,true");
    // "sep=" that is more than a hint is data.
    EXPECT_EQ(CsvOptions("sep=a,b\r\n", true, ',', 0x0409, 1252), "44,34,76,1,,1033,false,true");
    EXPECT_EQ(CsvOptions("Caf\xe9,1\r\n", true, ',', 0x0409, 1252), "44,34,1,1,,1033,false,true");
}

TEST(RegionalSettings, TakesTheUsersChoicesThenTheLocaleThenTheHostLocale) {
    zq::test::TestMachine machine;
    const char* key = "Control Panel\\International";
    EXPECT_EQ(LcidOfHostLocale("de_DE.UTF-8"), 0x0407u);
    EXPECT_EQ(LcidOfHostLocale("fr"), 0x040Cu);
    EXPECT_EQ(LcidOfHostLocale("C.UTF-8"), 0x0409u);

    win::registry::writeString(win::HKEY_CURRENT_USER, key, "Locale", "00000407");
    UserLocale german = CurrentUserLocale();
    EXPECT_EQ(german.lcid, 0x0407u);
    EXPECT_EQ(german.listSeparator, ";");
    EXPECT_EQ(german.decimalSeparator, ",");
    win::registry::writeString(win::HKEY_CURRENT_USER, key, "sList", "|");
    EXPECT_EQ(CurrentUserLocale().listSeparator, "|");
    EXPECT_EQ(AnsiCodePage(), 1252u);
}

} // namespace
} // namespace zq::office
