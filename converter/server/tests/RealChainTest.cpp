// The whole chain across processes, nothing played by a fake: a client creates cZintorConverter
// by name on a private bus, the bus starts ZintorLib, which creates Word, Excel and PowerPoint
// by name (zq-office, started by the bus, on headless LibreOffice); they print to the printer
// "ZINTOR" installed as the setup program installs it, and the spooler, the port monitor,
// Ghostscript and the end-process program make the PDFs and end the server's waits.

#include "automation/Automation.h"
#include "automation/DBusProxy.h"
#include "files/Files.h"
#include "interface/ZintorLib.h"
#include "msgloop/MessageLoop.h"
#include "office/testing/SampleDocuments.h"
#include "printer/testing/PrinterInstallation.h"
#include "registry/Registry.h"
#include "spooler/PrintQueue.h"
#include "testsupport/MachineProcesses.h"
#include "testsupport/MessagePump.h"
#include "testsupport/PrivateBus.h"
#include "testsupport/ProgramOutput.h"
#include "testsupport/ReadAll.h"
#include "testsupport/TestMachine.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace win::automation;
using namespace std::chrono_literals;
using zq::test::readAll;

namespace {

constexpr const char* kServerKey = "Software\\Quenlow\\DLLs\\ZintorLib";

constexpr const char* kLetter = "{\\rtf1\\ansi Dear reader, this letter crossed the chain.\\par}";

// Two sheets with content: each becomes a page of the workbook's PDF.
const std::string kWorkbook =
    zq::office::test::FlatSpreadsheet({{"Sales", "Revenue", 42}, {"Costs", "Expenses", 7}});

const std::string kPresentation = zq::office::test::FlatPresentation("Quarterly slide");

// The printer product's settings file, which the server changes for each job and puts back.
fs::path gSettingsFile;
// The machine the processes of the road run on, and the bus daemon, which runs on it too.
fs::path gMachine;
pid_t gDaemon = 0;

fs::path host(const std::string& windowsPath) {
    return win::HostPath(windowsPath).value_or(fs::path());
}

// Page count of a PDF as pdfinfo reads it, -1 when it is not a readable PDF.
int pageCount(const std::string& pdf) {
    return zq::test::PdfPageCount(host(pdf));
}

std::string textOf(const std::string& pdf) {
    return zq::test::ProgramOutput("pdftotext", {host(pdf).string(), "-"});
}

// The road's processes of the machine now, the bus daemon left out.
std::vector<std::string> roadProcesses() {
    std::vector<std::string> running;
    for (const pid_t pid : zq::test::MachineProcesses(gMachine)) {
        const std::string command = readAll(fs::path("/proc") / std::to_string(pid) / "cmdline");
        if (pid != gDaemon && !command.empty())
            running.push_back(command.substr(0, command.find('\0')));
    }
    return running;
}

// The process of an object's server, as the bus knows it.
pid_t serverProcess(const DispatchPtr& object) {
    auto* remote = dynamic_cast<dbus::RemoteObject*>(object.get());
    if (!remote)
        return 0;
    QDBusMessage ask =
        QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus", "GetConnectionUnixProcessID");
    ask << remote->service();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(ask, QDBus::Block, 5000);
    return static_cast<pid_t>(reply.arguments().value(0).toUInt());
}

// A process that has ended and been reaped, or is only left to be.
bool gone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    const auto end = line.rfind(')');
    return end != std::string::npos && end + 2 < line.size() && line[end + 2] == 'Z';
}

std::vector<pid_t> officeProcesses() {
    std::vector<pid_t> found;
    for (const pid_t pid : zq::test::MachineProcesses(gMachine)) {
        std::error_code error;
        const auto exe = fs::read_symlink(fs::path("/proc") / std::to_string(pid) / "exe", error);
        if (!error && exe.filename() == "zq-office")
            found.push_back(pid);
    }
    return found;
}

// One machine, with the product and its printer installed, ZintorLib and zq-office registered,
// and one private bus for the whole test process. The daemon is the only process it starts
// itself; the others it waits for, and kills those that outlive the bound.
class RealChain : public ::testing::Environment {
public:
    void SetUp() override {
        machine_ = std::make_unique<zq::test::TestMachine>();
        gMachine = machine_->path();
        ASSERT_TRUE(bus_.start(machine_->path() / "xdg-data")) << bus_.error();
        bus_.makeSessionBus();
        gDaemon = bus_.pid();
        win::EnsureMessageLoop();

        const auto product = zq::printer::test::installProductAndPrinter();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        gSettingsFile = host(product.resFolder() + "zintor.ini");
        // A broken chain fails within the test's bound rather than after the default wait.
        win::registry::writeString(win::HKEY_CURRENT_USER, kServerKey, "EndConvertTimeout", "60");
        ASSERT_EQ(QProcess::execute(ZQ_ZINTORLIB_PATH, {"--regserver"}), 0);
        ASSERT_EQ(QProcess::execute(ZQ_OFFICE_SERVER, {"--regserver"}), 0);
        // Held for the whole process: no test meets a server on its way out after the last.
        keeper_ = CreateObject("ZintorLib.cZintorConverter");
    }

    void TearDown() override {
        // The servers end with their last object, and the office processes with them.
        keeper_.reset();
        const pid_t daemonPid = bus_.pid();
        EXPECT_TRUE(win::spooler::EndSpoolerProcess(10s));
        auto others = [&] {
            auto pids = zq::test::MachineProcesses(machine_->path());
            std::erase(pids, daemonPid);
            return pids;
        };
        zq::test::pumpUntil([&] { return others().empty(); }, 30s);
        const auto left = others();
        for (const pid_t pid : left) {
            ADD_FAILURE() << "outlived the test: "
                          << readAll(fs::path("/proc") / std::to_string(pid) / "cmdline");
        }
        for (const pid_t pid : left)
            kill(pid, SIGKILL);
        bus_.end();
        machine_.reset();
    }

private:
    std::unique_ptr<zq::test::TestMachine> machine_;
    zq::test::PrivateBus bus_;
    DispatchPtr keeper_;
};

struct TheRealChain : ::testing::Test {
    DispatchPtr converter;
    win::DWORD cookie = 0;
    std::vector<std::string> ended; // "src > dst ok|failed", in order
    bool terminated = false;
    std::function<void(const std::string& src)> atBegin;
    std::function<void(const std::string& src, bool ok)> atEnd;

    void SetUp() override {
        converter = CreateObject("ZintorLib.cZintorConverter");
        ASSERT_TRUE(converter);
        auto sink = EventSink::create(zintor::cZintorConverterEvents());
        sink->on("BatchTerminated", [this] { terminated = true; });
        sink->on("BeginConvertion", [this](std::string src, std::string) {
            if (atBegin)
                atBegin(src);
        });
        sink->on("EndConvertion", [this](std::string src, std::string dst, bool ok) {
            ended.push_back(src + " > " + dst + (ok ? " ok" : " failed"));
            if (atEnd) {
                atEnd(src, ok);
            }
        });
        cookie = converter->connectionPoint()->Advise(sink);
        win::CreateDirectory("C:\\docs");
    }
    void TearDown() override {
        if (converter && cookie)
            converter->connectionPoint()->Unadvise(cookie);
        converter.reset();
    }

    static std::string document(const std::string& name, const std::string& content) {
        const std::string path = "C:\\docs\\" + name;
        EXPECT_TRUE(win::WriteWholeFile(path, content));
        return path;
    }
    // The server is gone: nothing to disconnect from.
    void forgetServer() {
        cookie = 0;
        converter.reset();
    }
    static void serveFor(std::chrono::milliseconds time) {
        const auto until = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < until)
            win::WaitMessage(20ms);
    }
    // Serves the events until the batch has ended, with a bound on the wait.
    void runBatch() {
        ASSERT_TRUE(zq::test::pumpUntil([this] { return terminated; }, 120s))
            << "the batch did not end";
    }
};

TEST_F(TheRealChain, MakesOnePdfPerDocumentOnEachOfficeRoute) {
    const std::string letter = document("letter.rtf", kLetter);
    const std::string book = document("book.xls", kWorkbook);
    const std::string slides = document("slides.ppt", kPresentation);
    const std::string settingsBefore = readAll(gSettingsFile);
    ASSERT_FALSE(settingsBefore.empty());
    Call(converter, "AddFile", {letter});
    Call(converter, "AddFile", {book});
    Call(converter, "AddFile", {slides});
    Call(converter, "StartBatch");
    ASSERT_NO_FATAL_FAILURE(runBatch());

    EXPECT_EQ(ended, (std::vector<std::string>{letter + " > C:\\docs\\letter.pdf ok",
                                               book + " > C:\\docs\\book.pdf ok",
                                               slides + " > C:\\docs\\slides.pdf ok"}))
        << Get(converter, "ErrLibelle").toString();
    EXPECT_EQ(Get(converter, "ErrType").toLong(), zintor::NoError);
    EXPECT_EQ(pageCount("C:\\docs\\letter.pdf"), 1);
    EXPECT_NE(textOf("C:\\docs\\letter.pdf").find("Dear reader"), std::string::npos);
    EXPECT_EQ(pageCount("C:\\docs\\book.pdf"), 2);
    const std::string sheets = textOf("C:\\docs\\book.pdf");
    EXPECT_NE(sheets.find("Revenue"), std::string::npos) << sheets;
    EXPECT_NE(sheets.find("Expenses"), std::string::npos) << sheets;
    EXPECT_EQ(pageCount("C:\\docs\\slides.pdf"), 1);
    EXPECT_NE(textOf("C:\\docs\\slides.pdf").find("Quarterly slide"), std::string::npos);
    EXPECT_EQ(readAll(gSettingsFile), settingsBefore);
}

TEST_F(TheRealChain, MergesADocumentAndAWorkbookIntoOnePdf) {
    const std::string letter = document("first.rtf", kLetter);
    const std::string book = document("second.xls", kWorkbook);
    const std::string settingsBefore = readAll(gSettingsFile);
    Call(converter, "ConvertListOfFile",
         {Collection::fromStrings(std::vector<std::string>{letter, book})});
    ASSERT_NO_FATAL_FAILURE(runBatch());

    const std::string merged = "C:\\docs\\first.pdf";
    EXPECT_EQ(ended, (std::vector<std::string>{letter + " > " + merged + " ok",
                                               book + " > " + merged + " ok"}))
        << Get(converter, "ErrLibelle").toString();
    EXPECT_EQ(Get(converter, "ErrType").toLong(), zintor::NoError);
    EXPECT_EQ(pageCount(merged), 3);
    const std::string text = textOf(merged);
    EXPECT_NE(text.find("Dear reader"), std::string::npos) << text;
    EXPECT_NE(text.find("Expenses"), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(host("C:\\docs\\second.pdf")));
    EXPECT_EQ(readAll(gSettingsFile), settingsBefore);
}

TEST_F(TheRealChain, GivesUpAStoppedOfficeWithinItsBoundAndConvertsTheRest) {
    // The Office stand-in answers within 15 s; the server waits 30 s more for it.
    constexpr auto kBound = 45s;
    win::registry::writeDword(win::HKEY_CURRENT_USER, kServerKey, "OfficeCallTimeout", 15);
    const std::string a = document("a.rtf", kLetter);
    const std::string b = document("b.rtf", kLetter);
    const std::string c = document("c.rtf", kLetter);
    const std::string settingsBefore = readAll(gSettingsFile);
    Put(converter, "ErrGestion", zintor::AppMsgBox);
    pid_t stopped = 0;
    std::chrono::steady_clock::time_point stoppedAt, failedAt;
    std::string failure;
    atBegin = [&](const std::string& src) {
        const auto office = officeProcesses();
        if (src == b && office.size() == 1) {
            stopped = office.front();
            stoppedAt = std::chrono::steady_clock::now();
            kill(stopped, SIGSTOP); // in the middle of the batch: b's calls get no answer
        }
    };
    atEnd = [&](const std::string& src, bool ok) {
        if (src == b && !ok && failure.empty()) {
            failedAt = std::chrono::steady_clock::now();
            failure = Get(converter, "ErrLibelle").toString();
        }
    };
    for (const auto& src : {a, b, c})
        Call(converter, "AddFile", {src});
    Call(converter, "StartBatch");
    ASSERT_NO_FATAL_FAILURE(runBatch());
    win::registry::writeDword(win::HKEY_CURRENT_USER, kServerKey, "OfficeCallTimeout", 0);

    ASSERT_NE(stopped, 0) << "no Office stand-in to stop";
    EXPECT_LT(failedAt - stoppedAt, kBound + 10s);
    EXPECT_EQ(failure, "Error n\xC2\xB0-2147417825 : The server did not answer within 45 seconds; "
                       "its process was ended");
    EXPECT_EQ(ended.front(), a + " > C:\\docs\\a.pdf ok");
    EXPECT_EQ(ended.back(), c + " > C:\\docs\\c.pdf ok");
    EXPECT_EQ(std::count(ended.begin(), ended.end(), b + " > C:\\docs\\b.pdf ok"), 0);
    EXPECT_NE(textOf("C:\\docs\\c.pdf").find("Dear reader"), std::string::npos);
    EXPECT_TRUE(gone(stopped));
    EXPECT_EQ(readAll(gSettingsFile), settingsBefore);
}

TEST_F(TheRealChain, LeavesNothingRunningAndPutsTheSettingsBackAfterTheServerIsKilled) {
    const std::string a = document("a.rtf", kLetter);
    const std::string b = document("b.rtf", kLetter);
    const std::string settingsBefore = readAll(gSettingsFile);
    // As after the setup program has ended: the road starts the spooler's process itself.
    ASSERT_TRUE(win::spooler::EndSpoolerProcess(10s));
    const pid_t server = serverProcess(converter);
    ASSERT_GT(server, 0);
    bool killed = false;
    atBegin = [&](const std::string& src) {
        if (src == b) {
            kill(server, SIGKILL);
            killed = true;
        }
    };
    Call(converter, "AddFile", {a});
    Call(converter, "AddFile", {b});
    Call(converter, "StartBatch");
    ASSERT_TRUE(zq::test::pumpUntil([&] { return killed; }, 120s));
    forgetServer();
    serveFor(10s);
    EXPECT_EQ(roadProcesses(), std::vector<std::string>{});
    ASSERT_NE(readAll(gSettingsFile), settingsBefore) << "the batch had not changed the file";

    // The next server finds the lock of a batch that died and puts the user's file back.
    converter = CreateObject("ZintorLib.cZintorConverter");
    EXPECT_EQ(readAll(gSettingsFile), settingsBefore);
    std::string lock;
    win::registry::readString(win::HKEY_CURRENT_USER, kServerKey, "Lock", &lock);
    EXPECT_EQ(lock, "FALSE");
}

TEST_F(TheRealChain, EndsItsBatchAsOnCancelWhenTheServerIsTerminated) {
    const std::string a = document("a.rtf", kLetter);
    const std::string b = document("b.rtf", kLetter);
    const std::string settingsBefore = readAll(gSettingsFile);
    const pid_t server = serverProcess(converter);
    ASSERT_GT(server, 0);
    atBegin = [&](const std::string& src) {
        if (src == a)
            kill(server, SIGTERM);
    };
    Call(converter, "AddFile", {a});
    Call(converter, "AddFile", {b});
    Call(converter, "StartBatch");
    ASSERT_NO_FATAL_FAILURE(runBatch());
    forgetServer();
    EXPECT_EQ(ended, std::vector<std::string>{a + " > C:\\docs\\a.pdf ok"});
    EXPECT_EQ(readAll(gSettingsFile), settingsBefore);
    EXPECT_TRUE(zq::test::pumpUntil([&] { return gone(server); }, 10s));
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new RealChain);
    return RUN_ALL_TESTS();
}
