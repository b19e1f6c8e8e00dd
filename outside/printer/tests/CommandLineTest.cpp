#include "printer/CommandLine.h"

#include "files/Files.h"
#include "printer/PostProcessing.h"
#include "testsupport/TestMachine.h"

#include <filesystem>
#include <fstream>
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

namespace {

using Args = std::vector<std::string>;

// "ProcessPDF" names the end-process program under the install folder without quotes, as the
// conversion server writes it; a folder with blanks must still name that program.
TEST(ProcessPdfCommand, TakesTheLongestExistingProgramUpToABlankAsWindowsDoes) {
    zq::test::TestMachine machine;
    auto program = [](const std::string& windowsPath) {
        const auto host = *win::HostPath(windowsPath);
        std::filesystem::create_directories(host.parent_path());
        std::ofstream(host) << "#!/bin/sh\n";
        std::filesystem::permissions(host, std::filesystem::perms::owner_all);
        return host;
    };
    const auto endProcess = program("C:\\Program Files\\zintor\\endprocess");
    const auto shorter = program("C:\\Program");
    const struct {
        std::string line;
        std::filesystem::path program;
        Args arguments;
    } cases[] = {
        {R"(C:\Program Files\zintor\endprocess.exe -EndConvert)", endProcess, {"-EndConvert"}},
        {R"(  C:\Program Files\zintor\endprocess.exe)", endProcess, {}},
        {R"("C:\Program Files\zintor\endprocess.exe" "-a b")", endProcess, {"-a b"}},
        {R"(C:\Program Files\other.exe -x)", shorter, {"Files\\other.exe", "-x"}},
    };
    for (const auto& c : cases) {
        auto command = zq::printer::resolveCommandLine(c.line);
        ASSERT_TRUE(command.program) << c.line;
        EXPECT_EQ(*command.program, c.program) << c.line;
        EXPECT_EQ(command.arguments, c.arguments) << c.line;
    }
    auto missing = zq::printer::resolveCommandLine(R"(C:\Nowhere\end.exe -EndConvert)");
    EXPECT_FALSE(missing.program);
    EXPECT_EQ(missing.programName, R"(C:\Nowhere\end.exe)");
}

} // namespace
