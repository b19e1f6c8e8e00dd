#include "inifile/IniDocument.h"

#include <gtest/gtest.h>

using win::IniDocument;

namespace {

std::string withEnding(std::string text, const std::string& ending) {
    std::string out;
    for (char c : text)
        out += c == '\n' ? ending : std::string(1, c);
    return out;
}

const std::string kSettings = "; written by the printer product\n"
                              "\n"
                              "[Parameters]\n"
                              "Autolaunch=0\n"
                              "  Fixed Dir  =  C:\\out\\  \n"
                              "Conversion Parameters=-sDEVICE=pdfwrite -q \n"
                              ";Email=1\n"
                              "\n"
                              "[Other]\n"
                              "Key=Value\n"
                              "odd line without equals\n";

class AnIniDocument : public ::testing::TestWithParam<const char*> {
protected:
    std::string text(const std::string& lf) const { return withEnding(lf, GetParam()); }
};

TEST_P(AnIniDocument, IsWrittenBackByteForByte) {
    for (std::string original : {text(kSettings), text(kSettings) + "[Tail]\nlast=1",
                                 "\xEF\xBB\xBF" + text(kSettings), std::string()})
        EXPECT_EQ(IniDocument::parse(original).text(), original);
}

TEST_P(AnIniDocument, ChangesOnlyTheLinesWritten) {
    IniDocument doc = IniDocument::parse(text(kSettings));
    ASSERT_TRUE(doc.setValue("parameters", "AUTOLAUNCH", "1"));
    ASSERT_TRUE(doc.setValue("Parameters", "Output File", "report"));
    ASSERT_TRUE(doc.setValue("New", "Quiet", "0"));
    EXPECT_EQ(doc.text(), text("; written by the printer product\n"
                               "\n"
                               "[Parameters]\n"
                               "Autolaunch=1\n"
                               "  Fixed Dir  =  C:\\out\\  \n"
                               "Conversion Parameters=-sDEVICE=pdfwrite -q \n"
                               "Output File=report\n"
                               ";Email=1\n"
                               "\n"
                               "[Other]\n"
                               "Key=Value\n"
                               "odd line without equals\n"
                               "[New]\n"
                               "Quiet=0\n"));
}

INSTANTIATE_TEST_SUITE_P(LineEnds, AnIniDocument, ::testing::Values("\r\n", "\n"),
                         [](const auto& info) {
                             return std::string(info.param) == "\n" ? "LF" : "CRLF";
                         });

TEST(AnIniValue, IsEverythingAfterTheFirstEqualsSign) {
    IniDocument doc = IniDocument::parse(withEnding(kSettings, "\r\n") + "[More]\nAutolaunch= 1");
    EXPECT_EQ(doc.value("Parameters", "Fixed Dir"), "  C:\\out\\  ");
    EXPECT_EQ(doc.value("PARAMETERS", "conversion parameters"), "-sDEVICE=pdfwrite -q ");
    EXPECT_EQ(doc.value("more", "autolaunch"), " 1");
    EXPECT_EQ(doc.value("Parameters", "Email"), std::nullopt); // a comment
    EXPECT_EQ(doc.value("Parameters", "Key"), std::nullopt);   // another section's
    EXPECT_EQ(doc.value("Missing", "Key"), std::nullopt);
}

TEST(AnIniDocument, TakesTheFirstOfTwinSectionsAndKeys) {
    IniDocument doc = IniDocument::parse("[A]\nk=1\nK=2\n[a]\nk=3\n");
    EXPECT_EQ(doc.value("A", "k"), "1");
    ASSERT_TRUE(doc.setValue("a", "K", "9"));
    EXPECT_EQ(doc.text(), "[A]\nk=9\nK=2\n[a]\nk=3\n");
    ASSERT_TRUE(doc.removeKey("A", "k"));
    EXPECT_EQ(doc.value("A", "k"), std::nullopt);
    ASSERT_TRUE(doc.removeSection("A"));
    EXPECT_EQ(doc.text(), "");
}

TEST(AnIniDocument, AddsToADocumentWithoutFinalLineEnd) {
    IniDocument doc = IniDocument::parse("[P]\r\na=1");
    ASSERT_TRUE(doc.setValue("P", "b", "2"));
    EXPECT_EQ(doc.text(), "[P]\r\na=1\r\nb=2");
    IniDocument fresh = IniDocument::parse("");
    ASSERT_TRUE(fresh.setValue("P", "a", ""));
    EXPECT_EQ(fresh.text(), "[P]\r\na=\r\n");
}

TEST(AnIniDocument, RefusesWhatWouldNotStayOneLine) {
    IniDocument doc = IniDocument::parse("[P]\na=1\n");
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    for (const Case& c : {Case{"P", "a", "1\r\n[Evil]"}, Case{"P", "a\nb", "1"},
                          Case{"P", "a=b", "1"}, Case{"P", "[x]", "1"}, Case{"P", ";x", "1"},
                          Case{"P", " ", "1"}, Case{"P]", "a", "1"}, Case{"", "a", "1"}}) {
        EXPECT_FALSE(doc.setValue(c.section, c.key, c.value)) << c.key;
    }
    EXPECT_EQ(doc.text(), "[P]\na=1\n");
}

} // namespace
