// The setup program as a user runs it: a process of its own, started from the product folder
// that the product's installer laid down, on a fresh machine of each Windows. Afterwards the
// conversion server, started by D-Bus activation on a private bus, finds the printer
// installed and converts a document through it with LibreOffice behind the Word stand-in;
// once "setup uninstall" has run, the server finds it gone.

#include "automation/Automation.h"
#include "files/Files.h"
#include "interface/ZintorLib.h"
#include "machine/MachineSettings.h"
#include "msgloop/MessageLoop.h"
#include "printer/ProductInstaller.h"
#include "spooler/PrintQueue.h"
#include "system/HostProcess.h"
#include "testsupport/MessagePump.h"
#include "testsupport/PrivateBus.h"
#include "testsupport/ProgramOutput.h"
#include "testsupport/TestMachine.h"
#include "ui/MessageBox.h"

#include <QProcess>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace win::automation;
using win::machine::WindowsVersion;

struct Installation {
    const char* name;
    WindowsVersion windows;
    const char* installRoot;
};

void PrintTo(const Installation& installation, std::ostream* os) {
    *os << installation.name;
}

const Installation kInstallations[] = {
    {"Windows98", WindowsVersion::Win98, "C:\\"},
    {"WindowsME", WindowsVersion::WinME, "C:\\"},
    {"NT4", WindowsVersion::NT4, "C:\\"},
    {"Windows2000", WindowsVersion::Win2000, "C:\\"},
    {"XP", WindowsVersion::XP, "C:\\"},
    {"XPInAFolderWithBlanks", WindowsVersion::XP, "C:\\Program Files\\"},
};

fs::path host(const std::string& windowsPath) {
    return win::HostPath(windowsPath).value_or(fs::path());
}

class RealSetup : public ::testing::TestWithParam<Installation> {
protected:
    void SetUp() override {
        // A process keeps its first session bus, and a bus serves one machine: one case per
        // process, as CTest runs them.
        static int cases = 0;
        if (++cases > 1)
            GTEST_SKIP() << "run each case in a process of its own (--gtest_filter)";
        ASSERT_TRUE(bus_.start(machine_.path() / "xdg-data")) << bus_.error();
        bus_.makeSessionBus();
        win::machine::setSetting("shell.open", "record");
        win::machine::setWindowsVersion(GetParam().windows);
        win::EnsureMessageLoop();

        zq::printer::InstallOptions options;
        options.installRoot = GetParam().installRoot;
        options.programs.setup = ZQ_SETUP_PROGRAM;
        options.quietSetup = true;
        product_ = zq::printer::installProduct(options);
        ASSERT_EQ(QProcess::execute(ZQ_ZINTORLIB_PATH, {"--regserver"}), 0);
        ASSERT_EQ(QProcess::execute(ZQ_OFFICE_SERVER, {"--regserver"}), 0);
    }

    void TearDown() override {
        // The servers end with their last object and their bus.
        bus_.end();
        EXPECT_TRUE(win::spooler::EndSpoolerProcess(30s));
    }

    // The setup program from the product folder, as its uninstall entry names it.
    void runSetup(const std::vector<std::string>& arguments = {}) {
        win::host::SpawnRequest request;
        request.argv = {host(product_ + "setup.exe").string()};
        request.argv.insert(request.argv.end(), arguments.begin(), arguments.end());
        const pid_t pid = win::host::spawn(request);
        ASSERT_GT(pid, 0);
        EXPECT_EQ(win::host::waitChild(pid, 60000), 0) << "setup did not end";
    }

    std::string setupLog() const {
        return win::ReadWholeFile(product_ + "res\\drivedir\\setup.log").value_or("");
    }

    bool fullInstalled() {
        auto converter = CreateObject("ZintorLib.cZintorConverter");
        return Get(converter, "FullInstalled").toBool();
    }

    zq::test::TestMachine machine_;
    zq::test::PrivateBus bus_;
    std::string product_;
};

TEST_P(RealSetup, InstallsAPrinterTheServerConvertsThroughAndUninstallsIt) {
    ASSERT_FALSE(fullInstalled());
    ASSERT_NO_FATAL_FAILURE(runSetup());
    EXPECT_EQ(setupLog().find("Failed"), std::string::npos) << setupLog();

    {
        auto converter = CreateObject("ZintorLib.cZintorConverter");
        ASSERT_TRUE(Get(converter, "FullInstalled").toBool()) << setupLog();
        bool ended = false;
        bool converted = false;
        auto sink = EventSink::create(zintor::cZintorConverterEvents());
        sink->on("BatchTerminated", [&] { ended = true; });
        sink->on("EndConvertion", [&](std::string, std::string, bool ok) { converted = ok; });
        const auto cookie = converter->connectionPoint()->Advise(sink);
        win::CreateDirectory("C:\\docs");
        ASSERT_TRUE(win::WriteWholeFile("C:\\docs\\letter.txt",
                                        "Printed through the printer that setup installed.\r\n"));
        Call(converter, "AddFile", {std::string("C:\\docs\\letter.txt")});
        Call(converter, "StartBatch");
        ASSERT_TRUE(zq::test::pumpUntil([&] { return ended; }, 120s)) << "the batch did not end";
        EXPECT_TRUE(converted) << Get(converter, "ErrLibelle").toString();
        converter->connectionPoint()->Unadvise(cookie);
        const std::string text =
            zq::test::ProgramOutput("pdftotext", {host("C:\\docs\\letter.pdf").string(), "-"});
        EXPECT_NE(text.find("Printed through the printer"), std::string::npos) << text;
    }

    ASSERT_NO_FATAL_FAILURE(runSetup({"uninstall"}));
    const auto boxes = win::RecordedMessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front().text, "Are your sure you want to uninstall zintor?");
    EXPECT_EQ(boxes.front().title, "setup");
    EXPECT_FALSE(fullInstalled());
}

INSTANTIATE_TEST_SUITE_P(EveryWindows, RealSetup, ::testing::ValuesIn(kInstallations),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
