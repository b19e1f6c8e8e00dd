#include "machine/CodePageText.h"

#include <gtest/gtest.h>

TEST(CodePageText, KeepsUtf8AndReadsOtherBytesAsWindows1252) {
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "plain"},
        {"R\xC3\xA9unir", "R\xC3\xA9unir"},               // UTF-8 stays
        {"R\xE9unir", "R\xC3\xA9unir"},                   // é in 1252
        {"\x80 \x9C", "\xE2\x82\xAC \xC5\x93"},           // € and œ of 0x80 to 0x9F
        {"\x81", "\xC2\x81"},                             // unassigned: the C1 control
        {"\xC3\xA9\xE9", "\xC3\x83\xC2\xA9\xC3\xA9"},     // one byte off makes it all 1252
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"}, // a surrogate is no UTF-8
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(win::Utf8TextOf(bytes), text) << bytes;
    EXPECT_TRUE(win::IsUtf8("Qualit\xC3\xA9"));
    EXPECT_FALSE(win::IsUtf8("Qualit\xE9"));
    EXPECT_FALSE(win::IsUtf8("\xC0\xAF")) << "an overlong form";
}
