#include "printer/ConverterCommand.h"

#include "printer/ConverterLauncher.h"
#include "printer/PortConfiguration.h"
#include "testsupport/TestMachine.h"

#include <gtest/gtest.h>

namespace {

using namespace zq::printer;
using Args = std::vector<std::string>;

TEST(ConverterCommand, PutsTheConversionParametersBehindTheResponseFile) {
    PortConfiguration port;
    port.command = R"(C:\zintor\res\convert\gswin32c.exe)";
    port.arguments = R"(@C:\zintor\res\pdfwrite.rsp -sOutputFile="%1" -c save pop -f -)";
    EXPECT_EQ(converterCommand(port, "-q -dPDFSETTINGS=/screen ", R"(Z:\tmp\j 1\job.pdf)"),
              (Args{R"(C:\zintor\res\convert\gswin32c.exe)", R"(@C:\zintor\res\pdfwrite.rsp)", "-q",
                    "-dPDFSETTINGS=/screen", R"(-sOutputFile=Z:\tmp\j 1\job.pdf)", "-c", "save",
                    "pop", "-f", "-"}));

    // Without a response file they come first; a quote in the file name stays inside it.
    port.arguments = R"(-sOutputFile=%1 -)";
    EXPECT_EQ(converterCommand(port, "-q", R"(Z:\a" b.pdf)"),
              (Args{port.command, "-q", R"(-sOutputFile=Z:\a" b.pdf)", "-"}));
}

TEST(ConverterLauncher, MapsTheWindowsPathsItIsGiven) {
    zq::test::TestMachine machine;
    std::string c = (machine.driveC() / "zintor" / "res").string();
    const std::pair<std::string, std::string> cases[] = {
        {R"(@C:\zintor\res\pdfwrite.rsp)", "@" + c + "/pdfwrite.rsp"},
        {R"(-sOutputFile=Z:\tmp\job.pdf)", "-sOutputFile=/tmp/job.pdf"},
        {R"(C:\zintor\res\in.ps)", c + "/in.ps"},
        {"-dPDFSETTINGS=/screen", "-dPDFSETTINGS=/screen"},
        {"-", "-"},
        {"save", "save"},
    };
    for (const auto& [windows, host] : cases)
        EXPECT_EQ(mapConverterArgument(windows), host) << windows;
}

} // namespace
