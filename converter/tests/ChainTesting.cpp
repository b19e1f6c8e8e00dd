/*
 * Brings up the environment the chain tests run in, plus the helpers that read their results.
 * RealChain::SetUp makes a test machine, points XDG_DATA_HOME into it, installs the product and
 * printer, registers both servers, starts a dbus-daemon and exports its address, then holds one
 * converter object until TearDown. gMachine and gSettingsFile hold the machine and settings paths
 * for the static accessors and machineProcesses. TheRealChain creates a converter for each test
 * and records its events, and runBatch pumps messages until the batch ends.
 */
#include "ChainTesting.h"

#include "files/Files.h"
#include "interface/ZintorLib.h"
#include "msgloop/MessageLoop.h"
#include "printer/testing/PrinterInstallation.h"
#include "registry/Registry.h"
#include "spooler/PrintQueue.h"
#include "testsupport/MachineProcesses.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace zintor::chain {

namespace fs = std::filesystem;
using namespace win::automation;
using namespace std::chrono_literals;

namespace {

// Set by RealChain::SetUp and empty before it runs, so machine() and machineProcesses() depend on
// the environment having started.
fs::path gMachine;
fs::path gSettingsFile;

} // namespace

// A 30 s timeout, a crash or a nonzero exit all give an empty string, so callers cannot tell a
// failure from a program that printed nothing.
std::string outputOf(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(5000);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return {};
    }
    return process.readAllStandardOutput().toStdString();
}

fs::path host(const std::string& windowsPath) {
    // When HostPath yields nothing, the result is an empty path.
    return win::HostPath(windowsPath).value_or(fs::path());
}

int pageCount(const std::string& pdf) {
    const std::string info = outputOf("pdfinfo", {QString::fromStdString(host(pdf).string())});
    const auto at = info.find("Pages:");
    // stoi skips the spaces after "Pages:", so "Pages:          3" gives 3.
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

std::string textOf(const std::string& pdf) {
    // With "-", pdftotext writes the text to standard output, which outputOf returns.
    return outputOf("pdftotext", {QString::fromStdString(host(pdf).string()), "-"});
}

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<pid_t> machineProcesses(const std::string& named) {
    return zq::test::machineProcesses(gMachine, named);
}

const fs::path& RealChain::machine() {
    return gMachine;
}

const fs::path& RealChain::settingsFile() {
    return gSettingsFile;
}

void RealChain::SetUp() {
    machine_ = std::make_unique<zq::test::TestMachine>();
    gMachine = machine_->path();
    const auto data = machine_->path() / "xdg-data";
    fs::create_directories(data);
    // Set before the install and before the daemon and servers start, so those children inherit a
    // data folder inside the machine.
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    win::EnsureMessageLoop();

    const auto product = zq::printer::test::installProductAndPrinter();
    // installProductAndPrinter reports through gtest assertions, so a fatal failure inside it is
    // checked here to stop the setup.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    gSettingsFile = host(product.resFolder() + "zintor.ini");
    // A broken chain fails within the test's bound rather than after the default wait.
    win::registry::writeString(win::HKEY_CURRENT_USER, kServerKey, "EndConvertTimeout", "60");
    ASSERT_EQ(QProcess::execute(ZQ_ZINTORLIB_PATH, {"--regserver"}), 0);
    ASSERT_EQ(QProcess::execute(ZQ_OFFICE_SERVER, {"--regserver"}), 0);

    daemon_ = std::make_unique<QProcess>();
    daemon_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    daemon_->start("dbus-daemon", {QString("--config-file=") + ZQ_DBUS_SESSION_CONFIG, "--nofork",
                                   "--print-address=1"});
    ASSERT_TRUE(daemon_->waitForStarted(5000)) << "cannot start dbus-daemon";
    // With --print-address=1, the daemon writes its address as one line on stdout; this waits for
    // a whole line, each wait bounded at 5 s.
    while (!daemon_->canReadLine()) {
        ASSERT_TRUE(daemon_->waitForReadyRead(5000)) << "dbus-daemon gave no address";
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", daemon_->readLine().trimmed().constData(), 1);
    // Held for the whole process: no test meets a server on its way out after the last.
    keeper_ = CreateObject("ZintorLib.cZintorConverter");
}

void RealChain::TearDown() {
    // The servers end with their last object, and the office processes with them.
    keeper_.reset();
    // Read before the wait below, so the still-running daemon is left out of the processes
    // awaited; it is stopped last.
    const auto daemonPid = daemon_ ? static_cast<pid_t>(daemon_->processId()) : 0;
    EXPECT_TRUE(win::spooler::EndSpoolerProcess(10s));
    const auto until = std::chrono::steady_clock::now() + 30s;
    auto others = [&] {
        auto pids = machineProcesses();
        std::erase(pids, daemonPid);
        return pids;
    };
    // Messages are pumped while waiting, for at most 30 s in all.
    while (!others().empty() && std::chrono::steady_clock::now() < until) {
        win::WaitMessage(100ms);
    }
    const auto left = others();
    for (const pid_t pid : left) {
        ADD_FAILURE() << "outlived the test: "
                      << readAll(fs::path("/proc") / std::to_string(pid) / "cmdline");
    }
    for (const pid_t pid : left) {
        kill(pid, SIGKILL);
    }
    if (daemon_) {
        daemon_->terminate();
        daemon_->waitForFinished(5000);
    }
    machine_.reset();
}

void TheRealChain::SetUp() {
    converter = CreateObject("ZintorLib.cZintorConverter");
    ASSERT_TRUE(converter);
    auto sink = EventSink::create(zintor::cZintorConverterEvents());
    sink->on("BatchTerminated", [this] { terminated = true; });
    sink->on("BeginConvertion", [this](std::string src, std::string) {
        if (onBegin) {
            onBegin(src);
        }
    });
    sink->on("EndConvertion", [this](std::string src, std::string dst, bool ok) {
        ended.push_back(src + " > " + dst + (ok ? " ok" : " failed"));
        // Only a source's first failure is kept, with the error properties read from the converter
        // at that moment.
        if (!ok && !failures.count(src)) {
            failures[src] = std::to_string(Get(converter, "ErrType").toLong()) + " " +
                            std::to_string(Get(converter, "ErrNumber").toLong()) + " " +
                            Get(converter, "ErrLibelle").toString();
        }
    });
    // The cookie is kept so TearDown can unadvise; TearDown skips that step when the cookie is
    // zero.
    cookie = converter->connectionPoint()->Advise(sink);
    win::CreateDirectory("C:\\docs");
}

void TheRealChain::TearDown() {
    if (converter && cookie) {
        converter->connectionPoint()->Unadvise(cookie);
    }
    converter.reset();
}

std::string TheRealChain::document(const std::string& name, const std::string& content) {
    const std::string path = "C:\\docs\\" + name;
    EXPECT_TRUE(win::WriteWholeFile(path, content));
    return path;
}

void TheRealChain::runBatch() {
    // terminated is set by the BatchTerminated handler when WaitMessage dispatches events; the
    // wait gives up after 120 s.
    const auto until = std::chrono::steady_clock::now() + 120s;
    while (!terminated && std::chrono::steady_clock::now() < until) {
        win::WaitMessage(20ms);
    }
    ASSERT_TRUE(terminated) << "the batch did not end";
}

} // namespace zintor::chain
