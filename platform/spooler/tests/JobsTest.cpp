#include "SpoolerFixture.h"
#include "files/Files.h"
#include "spooler/PrintQueue.h"
#include "system/HostProcess.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

namespace zq::spooler::test {
namespace {

using namespace std::chrono_literals;

class Jobs : public SpoolerFixture {
protected:
    // The data of each job the monitor ran for the printer, in the order it ran them.
    std::vector<std::string> dataFor(const std::string& printer) const {
        std::vector<std::string> data;
        for (const auto& line : monitorJobs())
            if (line.rfind(printer + "|", 0) == 0)
                data.push_back(line.substr(line.rfind('|') + 1));
        return data;
    }
};

TEST_F(Jobs, ReachTheMonitorsProgramWithTheirDataAndNames) {
    installPrinter("ZINTOR");
    win::DWORD id = win::spooler::PrintJob("ZINTOR", "Report; $(x) \"q\"", "%!PS data");
    ASSERT_NE(id, 0u) << win::GetLastError();
    ASSERT_TRUE(win::spooler::WaitForPrinterQueueEmpty("ZINTOR", 30s));
    EXPECT_EQ(monitorJobs(), std::vector<std::string>{"ZINTOR|TESTPORT|Report; $(x) \"q\"|" +
                                                      std::to_string(id) + "|%!PS data"});
}

TEST_F(Jobs, ReturnBeforeTheJobIsDone) {
    installPrinter("ZINTOR");
    // The job cannot end before the test lets it go, so returning here means returning first.
    ASSERT_NE(win::spooler::PrintJob("ZINTOR", "slow", "wait x"), 0u);
    EXPECT_TRUE(monitorJobs().empty());
    EXPECT_FALSE(win::spooler::WaitForPrinterQueueEmpty("ZINTOR", 0ms));
    std::ofstream(machine_.path() / "monitor-go").put('\n');
    ASSERT_TRUE(win::spooler::WaitForPrinterQueueEmpty("ZINTOR", 30s));
    EXPECT_EQ(monitorJobs().size(), 1u);
}

TEST_F(Jobs, RunOneAfterTheOtherPerPrinterInTheOrderTheyCame) {
    installPrinter("A");
    installPrinter("B");
    // The first of A's jobs is slow: had A's queue not waited for it, its second job would end
    // first. B does not wait for A.
    win::spooler::PrintJob("A", "a1", "sleep:800 a1");
    win::spooler::PrintJob("A", "a2", "a2");
    win::spooler::PrintJob("A", "a3", "fail a3");
    win::spooler::PrintJob("A", "a4", "a4");
    win::spooler::PrintJob("B", "b1", "b1");
    ASSERT_TRUE(win::spooler::WaitForPrinterQueueEmpty("", 30s));
    EXPECT_EQ(dataFor("A"), (std::vector<std::string>{"sleep:800 a1", "a2", "fail a3", "a4"}));
    EXPECT_EQ(monitorJobs().front().rfind("B|", 0), 0u) << "B's job ran while A's first ran";
    EXPECT_NE(spoolerLog().find("ended with exit code 3"), std::string::npos) << spoolerLog();
}

TEST_F(Jobs, FromSeveralProcessesKeepEachProcesssOrder) {
    installPrinter("ZINTOR");
    std::vector<pid_t> submitters;
    for (const char* prefix : {"p", "q", "r"}) {
        win::host::SpawnRequest request;
        request.argv = {ZQ_TEST_SUBMITTER, "ZINTOR", "15", prefix};
        pid_t pid = win::host::spawn(request);
        ASSERT_GT(pid, 0);
        submitters.push_back(pid);
    }
    for (pid_t pid : submitters)
        EXPECT_EQ(win::host::waitChild(pid, 20000), std::optional<int>(0));
    // 45 jobs, one port monitor process each, one after the other.
    ASSERT_TRUE(win::spooler::WaitForPrinterQueueEmpty("ZINTOR", 120s));

    auto lines = monitorJobs();
    ASSERT_EQ(lines.size(), 45u);
    std::map<char, int> last;
    unsigned long lastId = 0;
    for (const auto& line : lines) {
        auto fields = line.substr(std::string("ZINTOR|TESTPORT|doc|").size());
        unsigned long id = std::stoul(fields.substr(0, fields.find('|')));
        std::string data = fields.substr(fields.find('|') + 1);
        EXPECT_GT(id, lastId) << "jobs run in the order of their identifiers";
        lastId = id;
        int n = std::stoi(data.substr(2));
        EXPECT_EQ(n, last[data[0]] + 1) << data;
        last[data[0]] = n;
    }
}

TEST_F(Jobs, ThroughTheDocumentCalls) {
    installPrinter("ZINTOR");
    win::HANDLE h = 0;
    ASSERT_TRUE(win::OpenPrinter("ZINTOR", &h, nullptr));
    win::DOC_INFO_1 doc{"Letter", "", "RAW"};
    win::DWORD id = win::StartDocPrinter(h, 1, &doc);
    ASSERT_NE(id, 0u);
    win::DWORD written = 0;
    EXPECT_TRUE(win::WritePrinter(h, "%!PS ", 5, &written));
    EXPECT_TRUE(win::WritePrinter(h, "page", 4, &written));
    EXPECT_EQ(written, 4u);
    EXPECT_TRUE(win::EndDocPrinter(h));
    EXPECT_FALSE(win::WritePrinter(h, "x", 1, &written)) << "no document any more";
    win::ClosePrinter(h);
    ASSERT_TRUE(win::spooler::WaitForPrinterQueueEmpty("ZINTOR", 30s));
    EXPECT_EQ(monitorJobs(), std::vector<std::string>{"ZINTOR|TESTPORT|Letter|" +
                                                      std::to_string(id) + "|%!PS page"});
}

TEST_F(Jobs, AreListedAndDeletedQueuedOrPrinting) {
    installPrinter("ZINTOR");
    const win::DWORD hanging = win::spooler::PrintJob("ZINTOR", "stuck", "hang");
    const win::DWORD queued = win::spooler::PrintJob("ZINTOR", "waits", "queued");
    const win::DWORD kept = win::spooler::PrintJob("ZINTOR", "last", "kept");
    win::HANDLE h = 0;
    ASSERT_TRUE(win::OpenPrinter("ZINTOR", &h, nullptr));
    std::vector<win::JOB_INFO_1> jobs;
    ASSERT_TRUE(win::EnumJobs(h, 0, 10, 1, &jobs));
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[1].JobId, queued);
    EXPECT_EQ(jobs[1].pDocument, "waits");
    EXPECT_EQ(jobs[1].Position, 2u);
    ASSERT_TRUE(win::EnumJobs(h, 1, 1, 1, &jobs));
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].JobId, queued);

    // The first one prints (and would for a minute) when it is deleted.
    const auto mark = machine_.path() / "monitor-hanging";
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (!std::filesystem::exists(mark) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(std::filesystem::exists(mark));
    EXPECT_TRUE(win::SetJob(h, queued, 0, nullptr, win::JOB_CONTROL_DELETE));
    EXPECT_TRUE(win::SetJob(h, hanging, 0, nullptr, win::JOB_CONTROL_DELETE));
    EXPECT_FALSE(win::SetJob(h, 99999, 0, nullptr, win::JOB_CONTROL_DELETE));
    EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_PARAMETER);
    win::ClosePrinter(h);

    ASSERT_TRUE(win::spooler::WaitForPrinterQueueEmpty("ZINTOR", 30s));
    EXPECT_EQ(monitorJobs(),
              std::vector<std::string>{"ZINTOR|TESTPORT|last|" + std::to_string(kept) + "|kept"});
    std::ifstream in(mark);
    pid_t pid = 0;
    in >> pid;
    EXPECT_NE(kill(pid, 0), 0) << "the deleted job's program still runs";
    EXPECT_NE(spoolerLog().find("deleted while it printed"), std::string::npos) << spoolerLog();
    EXPECT_NE(spoolerLog().find("deleted before it printed"), std::string::npos) << spoolerLog();
}

TEST_F(Jobs, ThatCannotRunAreDroppedAndLogged) {
    installPrinter("ZINTOR");
    // A printer on a port without a monitor of ours.
    ASSERT_TRUE(addPrinter("Parallel", "LPT1:"));
    win::spooler::PrintJob("Parallel", "lost", "x");
    ASSERT_TRUE(win::spooler::WaitForPrinterQueueEmpty("Parallel", 30s));
    EXPECT_NE(spoolerLog().find("no port monitor serves the port \"LPT1:\""), std::string::npos)
        << spoolerLog();

    // A monitor whose file names a program that is not there.
    writeMonitorFile("gone.dll", "/nonexistent/zq-monitor");
    ASSERT_TRUE(addMonitor("Gone Monitor", "gone.dll"));
    configurePort("Gone Monitor", "GONEPORT");
    ASSERT_TRUE(addPrinter("Gone", "GONEPORT"));
    win::spooler::PrintJob("Gone", "lost too", "x");
    ASSERT_TRUE(win::spooler::WaitForPrinterQueueEmpty("Gone", 30s));
    EXPECT_NE(spoolerLog().find("\"/nonexistent/zq-monitor\" cannot be run"), std::string::npos)
        << spoolerLog();
    EXPECT_TRUE(monitorJobs().empty());
}

TEST_F(Jobs, OfAMonitorWhoseFileWasMissingAtStartAreDropped) {
    installPrinter("ZINTOR");
    stopSpooler();
    // Gone while the spooler was stopped: at the next start the monitor cannot be loaded.
    ASSERT_TRUE(win::DeleteFile(systemDir_ + "\\" + kMonitorDll)) << win::GetLastError();
    startSpooler();
    win::spooler::PrintJob("ZINTOR", "doc", "x");
    ASSERT_TRUE(win::spooler::WaitForPrinterQueueEmpty("ZINTOR", 30s));
    EXPECT_NE(spoolerLog().find("not loaded: its file"), std::string::npos) << spoolerLog();
    EXPECT_NE(spoolerLog().find("is not loaded"), std::string::npos) << spoolerLog();
}

} // namespace
} // namespace zq::spooler::test
