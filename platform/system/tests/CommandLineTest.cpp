#include "system/CommandLine.h"

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

struct SplitCase {
    std::string line;
    Args expected;
};

void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.line;
}

class WindowsSplitting : public ::testing::TestWithParam<SplitCase> {};

TEST_P(WindowsSplitting, FollowsTheRuntimeRules) {
    EXPECT_EQ(win::CommandLineToArgv(GetParam().line), GetParam().expected) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowsSplitting,
    ::testing::Values(
        SplitCase{"prog a b", {"prog", "a", "b"}},
        SplitCase{"  prog \t a   b  ", {"prog", "a", "b"}},
        SplitCase{R"("C:\Program Files\x.exe" -q)", {R"(C:\Program Files\x.exe)", "-q"}},
        // No backslash rules in the program's name: its quote ends at the next quote.
        SplitCase{R"("C:\dir\" a)", {R"(C:\dir\)", "a"}},
        SplitCase{R"(C:\dir\prog.exe a\b c\\d)", {R"(C:\dir\prog.exe)", R"(a\b)", R"(c\\d)"}},
        SplitCase{R"(prog "a b" c)", {"prog", "a b", "c"}},
        SplitCase{R"(prog a"b c"d)", {"prog", "ab cd"}},
        SplitCase{R"(prog a\"b)", {"prog", R"(a"b)"}},
        SplitCase{R"(prog a\\"b c")", {"prog", R"(a\b c)"}},
        SplitCase{R"(prog a\\\"b)", {"prog", R"(a\"b)"}},
        SplitCase{R"(prog "a\\")", {"prog", R"(a\)"}},
        SplitCase{R"(prog "a""b")", {"prog", R"(a"b)"}},
        SplitCase{R"(prog "" x)", {"prog", "", "x"}},
        SplitCase{R"(prog "unterminated arg)", {"prog", "unterminated arg"}},
        SplitCase{R"(gs @C:\my dir\res\pdfwrite.rsp -sOutputFile="%1" -c save pop -f -)",
                  {"gs", R"(@C:\my)", R"(dir\res\pdfwrite.rsp)", "-sOutputFile=%1", "-c", "save",
                   "pop", "-f", "-"}},
        SplitCase{"", {}}, SplitCase{"   ", {}}));

TEST(CommandLineArguments, IsTheTextBehindTheProgramAndItsBlanks) {
    EXPECT_EQ(win::CommandLineArguments("setup"), "");
    EXPECT_EQ(win::CommandLineArguments("setup   uninstall"), "uninstall");
    EXPECT_EQ(win::CommandLineArguments(R"("C:\a b\setup.exe" uninstall )"), "uninstall ");
    EXPECT_EQ(win::CommandLineArguments(R"(setup "C:\x y\prog.exe" /s)"),
              R"("C:\x y\prog.exe" /s)");
}

TEST(BuildCommandLine, SplitsBackIntoTheSameArguments) {
    Args arguments{"/opt/my prog",
                   "plain",
                   "",
                   "two words",
                   R"(quote"inside)",
                   R"(trail\)",
                   R"(trail space\ )",
                   R"(\\server\share)"};
    auto line = win::BuildCommandLine(arguments);
    EXPECT_EQ(win::CommandLineToArgv(line), arguments) << line;
    EXPECT_EQ(win::BuildCommandLine({"setup", "uninstall"}), "setup uninstall");
}

} // namespace
