#include "printer/CommandLine.h"

#include <gtest/gtest.h>

namespace {

using zq::printer::splitArguments;
using zq::printer::splitCommandLine;
using Args = std::vector<std::string>;

struct SplitCase {
    std::string text;
    Args expected;
};

// The port's "Arguments" hold no program name: their first element follows the argument
// rules, backslashes and quotes included.
TEST(SplitArguments, TreatsTheFirstElementAsAnArgument) {
    const SplitCase cases[] = {
        {"", {}},
        {R"(@C:\zintor\res\pdfwrite.rsp -sOutputFile="%1" -c save pop -f -)",
         {R"(@C:\zintor\res\pdfwrite.rsp)", "-sOutputFile=%1", "-c", "save", "pop", "-f", "-"}},
        {R"(a\\"b c" d)", {R"(a\b c)", "d"}},
        {R"("a""b" c)", {R"(a"b)", "c"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitArguments(c.text), c.expected) << c.text;
}

TEST(SplitCommandLine, TakesTheProgramNameAsWindowsDoes) {
    const SplitCase cases[] = {
        {R"(C:\zintor\endprocess.exe -EndConvert)", {R"(C:\zintor\endprocess.exe)", "-EndConvert"}},
        {R"("C:\Program Files\end.exe" -EndConvert)",
         {R"(C:\Program Files\end.exe)", "-EndConvert"}},
        {R"("C:\dir\" "x y")", {R"(C:\dir\)", "x y"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitCommandLine(c.text), c.expected) << c.text;
}

} // namespace
