#include "machine/AsciiCase.h"

#include <gtest/gtest.h>

TEST(AsciiCase, FoldsAsciiLettersOnly) {
    EXPECT_EQ(win::asciiLower("Windows NT x86 [@Z]"), "windows nt x86 [@z]");
    // Bytes of UTF-8 (and Latin-1 letters) stay as they are.
    EXPECT_EQ(win::asciiLower("\xC3\x84RGER \xC4"), "\xC3\x84rger \xC4");
}

TEST(AsciiCase, ComparesAndMatchesEndingsWithoutCase) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    for (const auto& c :
         {Case{"Spooler", "SPOOLER", true}, Case{"", "", true}, Case{"Spooler", "Spoolers", false},
          Case{"\xC4", "\xE4", false}, Case{"[a]", "{A}", false}}) {
        EXPECT_EQ(win::equalsIgnoringCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    }
    EXPECT_TRUE(win::endsWithIgnoringCase("C:\\Tools\\Run.EXE", ".exe"));
    EXPECT_FALSE(win::endsWithIgnoringCase("exe", ".exe"));
    EXPECT_FALSE(win::endsWithIgnoringCase("run.exe.txt", ".exe"));
}
