// The hand-over between real processes: Lumatro processes (on the headless toolkit, their
// message boxes in the machine's log) and the test process, which runs the program's start
// in itself to be the receiving instance where a test needs to see its list; the real
// server started by D-Bus activation on a private bus, with the printer product installed.
// Also the window's word for a server that has gone, as the bus makes its calls fail.

#include "RealServer.h"
#include "StartUp.h"
#include "automation/CreateObject.h"
#include "automation/DBusValues.h"
#include "files/Files.h"
#include "msgloop/MessageLoop.h"
#include "registry/Registry.h"
#include "system/Mutex.h"
#include "ui/HeadlessToolkit.h"
#include "ui/MessageBox.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using lumatro::StartUp;

namespace {

const auto* const gBus =
    ::testing::AddGlobalTestEnvironment(new lumatro::test::RealServer(/*withOffice=*/false));

struct RealProcesses : ::testing::Test {
    fs::path home;
    win::ui::HeadlessToolkit toolkit;
    win::HeadlessMessageBoxes boxes;
    std::unique_ptr<StartUp> receiver;

    void SetUp() override {
        win::ui::SetToolkit(&toolkit);
        win::SetMessageBoxBackend(&boxes);
        home = lumatro::test::RealServer::machinePath() /
               ("home-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(home);
        win::registry::writeString(win::HKEY_CURRENT_USER, lumatro::kProgramKey, "Run", "0");
        win::registry::writeString(win::HKEY_CURRENT_USER, lumatro::kProgramKey, "File", "");
        win::registry::writeString(win::HKEY_CURRENT_USER, lumatro::kProgramKey, "Language", "");
    }
    void TearDown() override {
        if (receiver && receiver->window() && receiver->window()->loaded())
            receiver->window()->Unload(win::ui::UnloadMode::TaskManager);
        receiver.reset();
        win::SetMessageBoxBackend(nullptr);
        win::ui::SetToolkit(nullptr);
    }

    std::unique_ptr<QProcess> lumatro(const std::string& document) {
        auto process = std::make_unique<QProcess>();
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ZQ_UI", "headless");
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(QString::fromStdString(home.string()));
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(ZQ_LUMATRO, {QString::fromStdString(document)});
        EXPECT_TRUE(process->waitForStarted(30000));
        return process;
    }
    // A start that hands its document over ends at once, without a window.
    void handOver(const std::string& document) {
        auto process = lumatro(document);
        ASSERT_TRUE(process->waitForFinished(60000)) << document;
        EXPECT_EQ(process->exitCode(), 0) << document;
    }
    // The test process becomes the receiving instance with this document.
    void receive(const std::string& document) {
        receiver =
            std::make_unique<StartUp>(win::WindowsPath(ZQ_PROGRAM_DIR), win::WindowsPath(home));
        ASSERT_TRUE(receiver->Main(document))
            << (boxes.shown().empty() ? "" : boxes.shown().back().text);
        ASSERT_EQ(receiver->window()->CallMode, 1);
    }
    std::vector<std::string> list() const { return receiver->window()->LstFile.items(); }
    // Serves the receiver's timer until its list holds n entries, at most `bound`.
    bool listReaches(std::size_t n, std::chrono::milliseconds bound) {
        const auto until = std::chrono::steady_clock::now() + bound;
        while (list().size() < n && std::chrono::steady_clock::now() < until)
            win::WaitMessage(20ms);
        return list().size() >= n;
    }
    std::string value(const char* name) const {
        std::string out;
        win::registry::readString(win::HKEY_CURRENT_USER, lumatro::kProgramKey, name, &out);
        return out;
    }
    std::string at(const std::string& name) const { return win::WindowsPath(home / name); }
    // Whether a receiving instance holds its lock, looked at under the values' lock so that
    // the look never makes a start think it has none.
    static bool receiverRuns() {
        win::HANDLE values = win::CreateMutexA(nullptr, win::TRUE, "Lumatro.HandOver");
        win::HANDLE lock = win::CreateMutexA(nullptr, win::FALSE, "Lumatro.Receiver");
        const win::DWORD wait = win::WaitForSingleObject(lock, 0);
        win::CloseHandle(lock);
        win::CloseHandle(values);
        return wait == win::WAIT_TIMEOUT;
    }
};

TEST_F(RealProcesses, ASecondStartHandsItsDocumentToTheFirst) {
    ASSERT_NO_FATAL_FAILURE(receive(at("first.doc")));
    handOver("second.doc");
    EXPECT_TRUE(listReaches(2, 30s));
    EXPECT_EQ(list(), (std::vector<std::string>{at("first.doc"), at("second.doc")}));
    EXPECT_EQ(value("File"), "");
    receiver->window()->LblClose.click();
    EXPECT_EQ(value("Run"), "0");
}

TEST_F(RealProcesses, LoseNoDocumentWhenTheReceiverIsKilled) {
    auto first = lumatro("a.doc");
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (!receiverRuns() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(receiverRuns());
    ::kill(static_cast<pid_t>(first->processId()), SIGSTOP); // its timer takes nothing more
    handOver("b, handed while it hung.doc");
    EXPECT_EQ(value("File"), "\"" + at("b, handed while it hung.doc") + "\"");
    ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
    ASSERT_TRUE(first->waitForFinished(30000));
    EXPECT_EQ(value("Run"), "1");

    ASSERT_NO_FATAL_FAILURE(receive(at("c.doc")));
    EXPECT_TRUE(listReaches(2, 30s));
    EXPECT_EQ(list(), (std::vector<std::string>{at("c.doc"), at("b, handed while it hung.doc")}));
}

TEST_F(RealProcesses, AReceivingProcessTakesWhatIsHandedAndClosesOnSigterm) {
    auto first = lumatro("a.doc");
    auto until = std::chrono::steady_clock::now() + 60s;
    while (!receiverRuns() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(20ms);
    handOver("b.doc");
    until = std::chrono::steady_clock::now() + 60s;
    while (value("File") != "" && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(value("File"), "") << "its timer took the document";
    // A process manager's end is the task manager's close: the close steps run.
    first->terminate();
    ASSERT_TRUE(first->waitForFinished(60000));
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_EQ(value("Run"), "0");
    EXPECT_EQ(value("Mode"), "Classic");
    EXPECT_FALSE(receiverRuns());
}

TEST_F(RealProcesses, TwentyStartsAtOnceLoseNone) {
    ASSERT_NO_FATAL_FAILURE(receive(at("first.doc")));
    std::vector<std::unique_ptr<QProcess>> starts;
    std::vector<std::string> expected{at("first.doc")};
    for (int k = 1; k <= 20; ++k) {
        const std::string name = "doc " + std::to_string(k) + (k % 5 == 0 ? ", comma.doc" : ".doc");
        expected.push_back(at(name));
        starts.push_back(lumatro(name));
    }
    for (auto& start : starts) {
        ASSERT_TRUE(start->waitForFinished(60000));
        EXPECT_EQ(start->exitCode(), 0);
    }
    EXPECT_TRUE(listReaches(21, 60s));
    auto got = list();
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
    EXPECT_EQ(value("File"), "");
}

// Whatever call finds the server gone says so in the window's own words and language, as the
// end of a batch does when the server ends in its middle, and never in the bus's. A language
// chosen then is not taken: the window keeps its own, and its close saves that one.
TEST_F(RealProcesses, SayInTheirOwnWordsThatTheServerHasGoneWhateverCallFindsIt) {
    using lumatro::frmMain;
    std::ofstream(home / "dropped.doc") << "dropped";
    const std::string failed = "La conversion a \xC3\xA9"
                               "chou\xC3\xA9 :\r\n";
    struct Case {
        const char* action;
        std::function<void(frmMain&)> act;
        std::string prefix;
    } cases[] = {
        {"Convert", [](frmMain& w) { w.LblConvert.click(); }, failed},
        {"a drop", [this](frmMain& w) { w.LstFile.dropFiles({(home / "dropped.doc").string()}); },
         ""},
        {"the Add item", [](frmMain& w) { w.ss_lst_add.click(); }, ""},
        {"another language chosen",
         [](frmMain& w) {
             for (win::ui::Menu* item : w.ss_app_language.arrayItems("ss_app_language_item"))
                 if (item->Caption() == "english")
                     item->click();
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        win::registry::writeString(win::HKEY_CURRENT_USER, lumatro::kProgramKey, "Language",
                                   "french");
        ASSERT_NO_FATAL_FAILURE(receive(at("a.doc")));
        frmMain& w = *receiver->window();
        const auto* remote = dynamic_cast<win::automation::dbus::RemoteReference*>(w.Vantrel.get());
        ASSERT_TRUE(remote);
        const uint server =
            QDBusConnection::sessionBus().interface()->servicePid(remote->service()).value();
        ASSERT_GT(server, 0u);
        ASSERT_EQ(::kill(static_cast<pid_t>(server), SIGKILL), 0);
        const auto until = std::chrono::steady_clock::now() + 30s;
        while (win::automation::ServerRunning(w.Vantrel) &&
               std::chrono::steady_clock::now() < until)
            win::WaitMessage(20ms);
        ASSERT_FALSE(win::automation::ServerRunning(w.Vantrel));
        boxes.clear();

        c.act(w);
        ASSERT_EQ(boxes.shown().size(), 1u);
        const std::string said = boxes.shown()[0].text;
        EXPECT_EQ(said.rfind(c.prefix + "Le serveur de conversion s'est arr\xC3\xAAt\xC3\xA9", 0),
                  0u)
            << said;
        EXPECT_EQ(said.find("RPC"), std::string::npos) << said;
        EXPECT_EQ(boxes.shown()[0].title, "Erreur");
        EXPECT_FALSE(w.busy());
        EXPECT_FALSE(w.Converted);
        EXPECT_EQ(list(), (std::vector<std::string>{at("a.doc")})) << "the list stays as it was";
        EXPECT_EQ(w.LblLibConvert.Caption(), "Convertir");
        w.Unload(win::ui::UnloadMode::TaskManager);
        receiver.reset();
        EXPECT_EQ(value("Language"), "french");
    }
}

} // namespace
