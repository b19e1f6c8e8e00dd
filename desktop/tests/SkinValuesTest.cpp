/*
 * Checks how values from a skin description are read. Numbers come from their leading numeric
 * text, with whitespace dropped and halves rounded to even: 12.5 gives 12, 13.5 gives 14, and " 1
 * 2 " gives 12. Values outside the signed 16-bit range are no number at all. A control is hidden
 * only for a case-insensitive "false", and a flag is set only by exactly "1".
 */
#include "SkinValues.h"

#include <gtest/gtest.h>

using namespace lumatro;

namespace {

TEST(SkinNumbers, ReadTheLeadingNumberRoundedHalfToEven) {
    const std::pair<const char*, int> cases[] = {
        {"11", 11},       {"11px", 11},       {"12.5", 12}, {"13.5", 14}, {"-5", -5}, {" 1 2 ", 12},
        {"\t7\n", 7},     {"abc", 0},         {"", 0},      {"1e2", 100}, {"0.4", 0}, {"-0.6", -1},
        {"32767", 32767}, {"-32768", -32768}, {"+3", 3},    {"2.5.1", 2},
    };
    for (const auto& [text, expected] : cases) {
        auto value = ReadSkinNumber(text);
        ASSERT_TRUE(value) << text;
        EXPECT_EQ(*value, expected) << text;
    }
}

TEST(SkinNumbers, OutsideSixteenBitsAreNoNumber) {
    for (const char* text : {"32768", "-32769", "1e9", "99999999999999999999"})
        EXPECT_FALSE(ReadSkinNumber(text)) << text;
}

TEST(SkinFlags, HideOnlyForFalseAndTextModeOnlyForOne) {
    for (const char* hidden : {"false", "FALSE", "False"})
        EXPECT_FALSE(ReadSkinVisible(hidden)) << hidden;
    for (const char* shown : {"", "no", "0", "true", " false"})
        EXPECT_TRUE(ReadSkinVisible(shown)) << shown;
    EXPECT_TRUE(ReadSkinFlag("1"));
    for (const char* off : {"", "1 ", "01", "true", "0"})
        EXPECT_FALSE(ReadSkinFlag(off)) << off;
}

} // namespace
