/*
 * Supports tests that run the real conversion chain on a private test machine with its own session
 * bus. RealChain::SetUp creates the machine and bus, installs the product and printer, and
 * registers both servers; RealChain::TearDown waits for every process on the machine to end and
 * kills any that outlive the test. TheRealChain connects a converter to an event sink that sets
 * `terminated`, fills `ended` and calls the optional `atBegin`/`atEnd` hooks. `runBatch` and
 * `serveFor` pump messages so those events get delivered. The free helpers inspect machine
 * processes through /proc, and rely on `gMachine` and `gDaemon` being set by RealChain::SetUp.
 */
#include "ChainTesting.h"

#include "automation/DBusProxy.h"
#include "files/Files.h"
#include "interface/ZintorLib.h"
#include "msgloop/MessageLoop.h"
#include "printer/testing/PrinterInstallation.h"
#include "registry/Registry.h"
#include "spooler/PrintQueue.h"
#include "testsupport/MachineProcesses.h"
#include "testsupport/MessagePump.h"
#include "testsupport/ProgramOutput.h"
#include "testsupport/ReadAll.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <csignal>
#include <fstream>

namespace zintor::chain {

namespace fs = std::filesystem;
using namespace win::automation;
using namespace std::chrono_literals;
using zq::test::readAll;

namespace {

// The machine the processes of the road run on, and the bus daemon, which runs on it too.
fs::path gMachine;
// Kept so that `roadProcesses` can leave the bus daemon out of its list.
pid_t gDaemon = 0;
fs::path gSettingsFile;

} // namespace

// Yields an empty path when the Windows path has no host mapping.
fs::path host(const std::string& windowsPath) {
    return win::HostPath(windowsPath).value_or(fs::path());
}

int pageCount(const std::string& pdf) {
    return zq::test::PdfPageCount(host(pdf));
}

std::string textOf(const std::string& pdf) {
    return zq::test::ProgramOutput("pdftotext", {host(pdf).string(), "-"});
}

// Keeps only the first NUL-separated word of each command line, the program itself, and skips
// processes whose command line reads empty.
std::vector<std::string> roadProcesses() {
    std::vector<std::string> running;
    for (const pid_t pid : zq::test::MachineProcesses(gMachine)) {
        const std::string command = readAll(fs::path("/proc") / std::to_string(pid) / "cmdline");
        if (pid != gDaemon && !command.empty())
            running.push_back(command.substr(0, command.find('\0')));
    }
    return running;
}

std::vector<pid_t> processesNamed(const std::string& named) {
    return zq::test::MachineProcesses(gMachine, named);
}

// Asks the bus daemon which process owns the remote object's service name. Gives 0 for objects not
// reached over D-Bus, and also when the call fails, because the missing reply argument converts to
// 0.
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

// The state letter sits two characters after the last ')' of the stat line, so process names
// containing parentheses still parse: "42 (a (b)) Z 1" gives 'Z'. A stat file that cannot be read
// counts as gone.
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
        // A symlink that cannot be read, for instance because the process has just ended, is
        // skipped rather than reported.
        if (!error && exe.filename() == "zq-office")
            found.push_back(pid);
    }
    return found;
}

const fs::path& RealChain::settingsFile() {
    return gSettingsFile;
}

void RealChain::SetUp() {
    machine_ = std::make_unique<zq::test::TestMachine>();
    // Published before anything starts, so the helpers see processes from the very first one.
    gMachine = machine_->path();
    ASSERT_TRUE(bus_.start(machine_->path() / "xdg-data")) << bus_.error();
    bus_.makeSessionBus();
    gDaemon = bus_.pid();
    win::EnsureMessageLoop();

    const auto product = zq::printer::test::installProductAndPrinter();
    // An ASSERT inside the installer only returns from that function, so the fixture has to check
    // for the failure itself.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    gSettingsFile = host(product.resFolder() + "zintor.ini");
    // A broken chain fails within the test's bound rather than after the default wait.
    win::registry::writeString(win::HKEY_CURRENT_USER, kServerKey, "EndConvertTimeout", "60");
    ASSERT_EQ(QProcess::execute(ZQ_ZINTORLIB_PATH, {"--regserver"}), 0);
    ASSERT_EQ(QProcess::execute(ZQ_OFFICE_SERVER, {"--regserver"}), 0);
    // Held for the whole process: no test meets a server on its way out after the last.
    keeper_ = CreateObject("ZintorLib.cZintorConverter");
}

void RealChain::TearDown() {
    // The servers end with their last object, and the office processes with them.
    keeper_.reset();
    // Captured so that only processes other than the bus daemon count as left behind.
    const pid_t daemonPid = bus_.pid();
    EXPECT_TRUE(win::spooler::EndSpoolerProcess(30s));
    auto others = [&] {
        auto pids = zq::test::MachineProcesses(machine_->path());
        std::erase(pids, daemonPid);
        return pids;
    };
    // An Office stand-in its server never reached (killed first) ends on its idle time, 30 s
    // after its start.
    zq::test::pumpUntil([&] { return others().empty(); }, 90s);
    const auto left = others();
    for (const pid_t pid : left) {
        ADD_FAILURE() << "outlived the test: "
                      << readAll(fs::path("/proc") / std::to_string(pid) / "cmdline");
    }
    // The kill comes only after every survivor is reported, while its command line can still be
    // read.
    for (const pid_t pid : left)
        kill(pid, SIGKILL);
    bus_.end();
    machine_.reset();
}

void TheRealChain::SetUp() {
    converter = CreateObject("ZintorLib.cZintorConverter");
    ASSERT_TRUE(converter);
    auto sink = EventSink::create(zintor::cZintorConverterEvents());
    sink->on(events::BatchTerminated, [this] { terminated = true; });
    sink->on(events::BeginConvertion, [this](std::string src, std::string) {
        if (atBegin)
            atBegin(src);
    });
    sink->on(events::EndConvertion, [this](std::string src, std::string dst, bool ok) {
        ended.push_back(src + " > " + dst + (ok ? " ok" : " failed"));
        if (atEnd)
            atEnd(src, ok);
    });
    // A nonzero cookie is what TearDown checks before calling Unadvise.
    cookie = converter->connectionPoint()->Advise(sink);
    win::CreateDirectory("C:\\docs");
}

void TheRealChain::TearDown() {
    if (converter && cookie)
        converter->connectionPoint()->Unadvise(cookie);
    converter.reset();
}

std::string TheRealChain::document(const std::string& name, const std::string& content) {
    const std::string path = "C:\\docs\\" + name;
    EXPECT_TRUE(win::WriteWholeFile(path, content));
    return path;
}

void TheRealChain::forgetServer() {
    // With both cleared, TearDown makes no call on this object.
    cookie = 0;
    converter.reset();
}

// Waits at most 20 ms at a time so that incoming events are dispatched throughout the whole
// interval.
void TheRealChain::serveFor(std::chrono::milliseconds time) {
    const auto until = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < until)
        win::WaitMessage(20ms);
}

void TheRealChain::runBatch() {
    // `terminated` is set only by the BatchTerminated handler.
    ASSERT_TRUE(zq::test::pumpUntil([this] { return terminated; }, 400s))
        << "the batch did not end";
}

} // namespace zintor::chain
