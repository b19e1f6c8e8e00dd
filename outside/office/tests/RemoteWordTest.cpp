#include "OfficeFixture.h"
#include "automation/CreateObject.h"
#include "msgloop/MessageLoop.h"
#include "testsupport/MachineProcesses.h"
#include "testsupport/PrivateBus.h"

#include <QProcess>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>
#include <vector>

namespace zq::office::test {
namespace {

using namespace win::automation;
using namespace std::chrono_literals;

// The stand-in as the conversion server meets it: registered with --regserver and created by
// name on a private session bus, which starts zq-office.
class RemoteWordTest : public OfficeFixture {
protected:
    void SetUp() override {
        // The bus reads activation files from the machine's own data folder.
        ASSERT_TRUE(bus_.start(machine_.path() / "xdg-data")) << bus_.error();
        bus_.makeSessionBus();
        win::EnsureMessageLoop();
        ASSERT_EQ(QProcess::execute(ZQ_OFFICE_SERVER, {"--regserver"}), 0);
    }
    void TearDown() override { bus_.end(); }

    zq::test::PrivateBus bus_;
};

TEST_F(RemoteWordTest, PrintsThroughTheServerAndEndsItsOfficeWhenReleased) {
    const std::string letter = writeFile("letter.rtf", "{\\rtf1\\ansi Dear reader\\par}");
    {
        DispatchPtr word = CreateObject("Word.Application");
        Put(word, "Visible", false);
        const DispatchPtr documents = Get(word, "Documents").toObject();
        Call(documents, "Open", {Named("fileName", letter), Named("ReadOnly", true)});
        Put(Get(documents, "Application").toObject(), "ActivePrinter", "ZINTOR");
        Call(word, "PrintOut", {Named("fileName", letter), Named("Background", false)});
        const std::string jobs = printedJobs();
        EXPECT_EQ(jobs.rfind("ZINTOR|ZINTORPORT|letter.rtf|", 0), 0u) << jobs.substr(0, 80);
        EXPECT_NE(jobs.find("|%PDF-"), std::string::npos);
        ExpectFailure([&] { Call(documents, "Open", {Named("fileName", letter + ".missing")}); },
                      static_cast<win::HRESULT>(0x800A1436u));
    }
    // Released: the server ends its office process, and then itself.
    const auto until = std::chrono::steady_clock::now() + 60s;
    auto running = [&] {
        return officeRunningUnder(machine_.path()) ||
               !zq::test::MachineProcesses(machine_.path(), "bin/zq-office").empty();
    };
    while (running() && std::chrono::steady_clock::now() < until)
        win::WaitMessage(50ms);
    EXPECT_FALSE(running());
}

// The offices' profile folders of the machine, the template aside.
std::vector<std::string> profileFolders(const std::filesystem::path& machine) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(machine / "office-profiles", error)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory() && name != "profile-template")
            names.push_back(name);
    }
    return names;
}

// However the stand-in ends, its LibreOffice ends with it: on SIGTERM it ends it and removes
// its profile, on SIGKILL the parent-death signal ends it.
TEST_F(RemoteWordTest, TakesItsLibreOfficeAlongWhenEndedBySignal) {
    const std::string letter = writeFile("letter.rtf", "{\\rtf1\\ansi Dear reader\\par}");
    for (const int signal : {SIGTERM, SIGKILL}) {
        DispatchPtr word = CreateObject("Word.Application");
        Call(Get(word, "Documents").toObject(), "Open", {Named("fileName", letter)});
        const auto servers = zq::test::MachineProcesses(machine_.path(), "bin/zq-office");
        const auto offices = zq::test::MachineProcesses(machine_.path(), "soffice.bin");
        ASSERT_EQ(servers.size(), 1u);
        ASSERT_FALSE(offices.empty());
        kill(servers.front(), signal);
        auto left = [&] {
            auto pids = zq::test::MachineProcesses(machine_.path(), "soffice.bin");
            for (const pid_t pid : zq::test::MachineProcesses(machine_.path(), "bin/zq-office"))
                pids.push_back(pid);
            return pids;
        };
        const auto until = std::chrono::steady_clock::now() + 60s;
        while (!left().empty() && std::chrono::steady_clock::now() < until)
            win::WaitMessage(50ms);
        EXPECT_TRUE(left().empty()) << "the stand-in or its LibreOffice outlived signal " << signal;
        if (signal == SIGTERM) {
            EXPECT_EQ(profileFolders(machine_.path()), std::vector<std::string>{});
        }
    }
    // The next stand-in removes the profile the killed one left.
    ASSERT_EQ(profileFolders(machine_.path()).size(), 1u);
    DispatchPtr word = CreateObject("Word.Application");
    Call(Get(word, "Documents").toObject(), "Open", {Named("fileName", letter)});
    const auto servers = zq::test::MachineProcesses(machine_.path(), "bin/zq-office");
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(profileFolders(machine_.path()),
              std::vector<std::string>{std::to_string(servers.front()) + "-1"});
}

} // namespace
} // namespace zq::office::test
