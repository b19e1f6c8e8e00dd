/*
 * Tests how ConvParam parses a parameter text into name and value pairs, holding the last
 * parameter first, and how Datas writes them back as "-name" or "-name=value", each followed by a
 * blank. It also tests how Quality and SetQuality read, change, remove or add the dPDFSETTINGS
 * parameter, matching its name exactly.
 */
#include "core/ConvParam.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using zintor::ConvParam;

namespace {

// Copies ParamList into plain pairs, in ParamList's order, so that whole lists compare with one
// EXPECT_EQ.
std::vector<std::pair<std::string, std::string>> listOf(const ConvParam& p) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& param : p.ParamList())
        out.emplace_back(param.ParamName, param.ParamValue);
    return out;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

} // namespace

TEST(ConvParams, HoldTheDefaultTextInReverseOrderAndReadItBackWithATrailingBlank) {
    ConvParam p;
    p.SetDatas(zintor::kDefaultConversionParameters);
    EXPECT_EQ(listOf(p), (Pairs{{"dBATCH", ""},
                                {"dNOPAUSE", ""},
                                {"dCompatibilityLevel", "1.3"},
                                {"dPDFSETTINGS", "/default"},
                                {"q", ""},
                                {"sDEVICE", "pdfwrite"}}));
    EXPECT_EQ(p.Datas(), std::string(zintor::kDefaultConversionParameters) + " ");
}

TEST(ConvParams, ParseByTheGrammar) {
    struct Case {
        const char* text;
        Pairs list; // first entry is the last of the text
        const char* readBack;
    };
    // In "-sX=a b -q" the value stops at the blank and the undashed "b" is dropped, so the
    // read-back is "-sX=a -q ". An empty value reads back without its "=", a value may begin with
    // a dash, and a lone "-" gives an empty name.
    const Case cases[] = {
        {"-sX=a b -q", {{"q", ""}, {"sX", "a"}}, "-sX=a -q "},
        {"-x=", {{"x", ""}}, "-x "},
        {"no dash here", {}, ""},
        {"", {}, ""},
        {"lead -a=1=2 junk -b-c", {{"b-c", ""}, {"a", "1=2"}}, "-a=1=2 -b-c "},
        {"-v=-w -", {{"", ""}, {"v", "-w"}}, "-v=-w - "},
        {"-a  -b", {{"b", ""}, {"a", ""}}, "-a -b "},
    };
    for (const auto& c : cases) {
        ConvParam p;
        // Loading "-old" first shows that SetDatas replaces the earlier list rather than adding to
        // it.
        p.SetDatas("-old");
        p.SetDatas(c.text);
        EXPECT_EQ(listOf(p), c.list) << c.text;
        EXPECT_EQ(p.Datas(), c.readBack) << c.text;
    }
}

TEST(ConvParams, ReadAndChangeTheLaterOfTwoParametersOfOneName) {
    ConvParam p;
    p.SetDatas("-dPDFSETTINGS=/screen -q -dPDFSETTINGS=/printer");
    EXPECT_EQ(p.Quality(), "/printer");
    // Changes the later dPDFSETTINGS, the one Quality reads; the earlier one keeps its text and
    // its place.
    p.SetQuality("/prepress");
    EXPECT_EQ(p.Datas(), "-dPDFSETTINGS=/screen -q -dPDFSETTINGS=/prepress ");
    // An empty value removes that one only.
    p.SetQuality("");
    EXPECT_EQ(p.Datas(), "-dPDFSETTINGS=/screen -q ");
    EXPECT_EQ(p.Quality(), "/screen");
}

TEST(ConvParams, AddAMissingParameterInFrontOfTheText) {
    ConvParam p;
    p.SetDatas("-q -dBATCH");
    // Removing a parameter that is not there leaves the text as it was.
    p.SetQuality("");
    EXPECT_EQ(p.Datas(), "-q -dBATCH ");
    p.SetQuality("/prepress");
    // A missing parameter goes in front of the text, because the list holds the last parameter
    // first.
    EXPECT_EQ(p.Datas(), "-dPDFSETTINGS=/prepress -q -dBATCH ");
}

TEST(ConvParams, CompareNamesExactly) {
    ConvParam p;
    // The name differs only in case, so it is not found and Quality reads empty.
    p.SetDatas("-dpdfsettings=/screen");
    EXPECT_EQ(p.Quality(), "");
}
