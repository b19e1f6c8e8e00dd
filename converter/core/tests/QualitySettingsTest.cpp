/*
 * Tests QualitySettings, which reads and writes a level from 1 to 4 as the dPDFSETTINGS value of
 * the ConvParam it is built on, and holds a compression from 1 to 3 outside that text. It also
 * tests the quality and compression name lists that follow the loaded language.
 */
#include "core/QualitySettings.h"

#include <gtest/gtest.h>
#include <string>

using namespace zintor;

namespace {

struct AQualitySetting : ::testing::Test {
    ConvParam params;
    // Declared after params, so it is built on an already constructed ConvParam; members
    // initialize in declaration order.
    QualitySettings quality{params};
    void SetUp() override { params.SetDatas(kDefaultConversionParameters); }
    std::string defaultTextWith(const std::string& level) {
        std::string text = kDefaultConversionParameters;
        // 8 is the length of "/default". With "/screen" the result is the default text with
        // "/screen" in its place, plus the trailing blank that Datas writes.
        text.replace(text.find("/default"), 8, level);
        return text + " ";
    }
};

} // namespace

TEST_F(AQualitySetting, MapsTheFourLevelsAndAnythingElseToDefault) {
    const std::pair<int, const char*> cases[] = {
        {1, "/default"}, {2, "/screen"},  {3, "/printer"},  {4, "/prepress"},
        {0, "/default"}, {5, "/default"}, {-1, "/default"},
    };
    for (auto [level, value] : cases) {
        quality.SetQuality(static_cast<std::int16_t>(level));
        EXPECT_EQ(params.Datas(), defaultTextWith(value)) << level;
        // Levels outside 1 to 4 are written as /default, so they read back as 1.
        EXPECT_EQ(quality.Quality(), (level >= 1 && level <= 4) ? level : 1) << level;
    }
}

TEST_F(AQualitySetting, ReadsAnUnknownLevelAsZeroAndResetsItToDefault) {
    params.SetDatas("-q -dPDFSETTINGS=/ebook");
    // Reading an unknown value gives 0 and writes /default into the parameters, so the next read
    // gives 1; when the parameter is absent, it is added in front.
    EXPECT_EQ(quality.Quality(), 0);
    EXPECT_EQ(params.Quality(), "/default");
    EXPECT_EQ(quality.Quality(), 1);

    params.SetDatas("-q -dBATCH");
    EXPECT_EQ(quality.Quality(), 0);
    EXPECT_EQ(params.Datas(), "-dPDFSETTINGS=/default -q -dBATCH ");
}

TEST_F(AQualitySetting, ReadsTheLastLevelOfTheText) {
    params.SetDatas("-q -dPDFSETTINGS=/printer");
    EXPECT_EQ(quality.Quality(), 3);
}

TEST_F(AQualitySetting, KeepsCompressionApartFromTheParameters) {
    EXPECT_EQ(quality.Compression(), 3); // the initial empty text
    quality.SetQuality(2);
    quality.SetCompression(2);
    EXPECT_EQ(quality.Compression(), 2);
    EXPECT_EQ(params.Quality(), "/screen");
    quality.SetCompression(1);
    EXPECT_EQ(quality.Compression(), 1);
    // Outside 1 to 3: the text stays, the quality goes back to default.
    quality.SetCompression(7);
    // The out-of-range value is not kept; compression stays at its last valid value, 1.
    EXPECT_EQ(quality.Compression(), 1);
    EXPECT_EQ(params.Quality(), "/default");
}

TEST(QualityLists, FollowTheLanguageAndRunInOppositeOrders) {
    DllText text;
    text.LoadLanguage("french");
    // The quality names come in level order, 1 to 4, while the compression names run from High
    // down to Low.
    EXPECT_EQ(QualityList(text), (std::vector<std::string>{"Defaut", "Basse", "Moyenne",
                                                           "Elev\xC3\xA9"
                                                           "e"}));
    text.LoadLanguage("english");
    EXPECT_EQ(CompressionList(text), (std::vector<std::string>{"High", "Medium", "Low"}));
}
