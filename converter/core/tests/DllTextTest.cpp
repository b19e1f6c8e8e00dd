#include "core/DllText.h"

#include "testsupport/ContractFile.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

using zintor::DllText;

namespace {

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace

// The texts are what clients show (ErrLibelle, the quality and compression lists, the
// server's own boxes): every one is held, blanks and bytes as they are, in the reviewed
// contract converter/interface/ZintorLibTexts.txt.
TEST(DllTexts, AreThoseOfTheTextsContract) {
    DllText text;
    text.LoadLanguage("french");
    std::string offered;
    for (const char* language : {"english", "french"}) {
        // Each loaded over the other: a text a language leaves unset shows as the other's.
        text.LoadLanguage(language);
        offered += std::string(offered.empty() ? "" : "\n") + "[" + language + "]\n";
        for (const auto& [name, value] : text.Texts())
            offered += name + " = " + quoted(value) + "\n";
    }
    const std::string mismatch = zq::test::contractMismatch(
        ZQ_TEXTS_CONTRACT, offered,
        std::filesystem::path(ZQ_PROPOSAL_FOLDER) / "ZintorLibTexts.txt");
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

TEST(DllTexts, LoadFrenchUnderItsThreeNamesAndKeepTheName) {
    for (const char* name : {"french",
                             "fran\xC3\xA7"
                             "ais",
                             "francais"}) {
        DllText text;
        text.LoadLanguage(name);
        EXPECT_EQ(text.Language(), name);
        EXPECT_EQ(text.ErrorTitleBox, "Erreur");
    }
}

TEST(DllTexts, FallBackToEnglishForAnyOtherNameComparedExactly) {
    for (const char* name : {"Deutsch", "French", "", " english"}) {
        DllText text;
        text.LoadLanguage("french");
        EXPECT_EQ(text.LoadLanguage(name), "");
        EXPECT_EQ(text.Language(), "english") << name;
        EXPECT_EQ(text.ErrorTitleBox, "Error") << name;
    }
}
