#include "system/Services.h"

#include "SpoolerFixture.h"
#include "files/Files.h"
#include "machine/MachineSettings.h"
#include "spooler/PrintQueue.h"
#include "system/HostProcess.h"
#include "system/ServiceProcess.h"

namespace zq::spooler::test {
namespace {

class SpoolerService : public SpoolerFixture {
protected:
    win::DWORD state() { return spoolerState(); }
};

TEST_F(SpoolerService, StoppingReleasesTheMonitorsAndStartingLoadsThemAgain) {
    installPrinter("ZINTOR");
    const std::string dll = systemDir_ + "\\" + kMonitorDll;
    EXPECT_TRUE(win::IsFileHeld(dll));
    EXPECT_EQ(state(), win::SERVICE_RUNNING);

    stopSpooler();
    EXPECT_EQ(state(), win::SERVICE_STOPPED);
    EXPECT_FALSE(win::IsFileHeld(dll));

    startSpooler();
    EXPECT_EQ(state(), win::SERVICE_RUNNING);
    EXPECT_TRUE(win::IsFileHeld(dll));
}

TEST_F(SpoolerService, StopAndStartTakeAMomentDuringWhichTheSpoolerDoesNotAnswer) {
    win::machine::setSetting("service.Spooler.pending-ms", "5000");
    win::SC_HANDLE manager = win::OpenSCManager(nullptr, nullptr, win::SC_MANAGER_ALL_ACCESS);
    win::SC_HANDLE service =
        win::OpenService(manager, "spooler", win::SERVICE_START | win::SERVICE_STOP);
    ASSERT_NE(service, 0u);
    EXPECT_FALSE(win::StartService(service, 0, nullptr));
    EXPECT_EQ(win::GetLastError(), win::ERROR_SERVICE_ALREADY_RUNNING);

    win::SERVICE_STATUS status;
    EXPECT_TRUE(win::ControlService(service, win::SERVICE_CONTROL_STOP, &status));
    EXPECT_EQ(status.dwCurrentState, win::SERVICE_STOP_PENDING);
    EXPECT_FALSE(win::ControlService(service, win::SERVICE_CONTROL_STOP, &status));
    EXPECT_EQ(win::GetLastError(), win::ERROR_SERVICE_CANNOT_ACCEPT_CTRL);
    // Started again too early: a stopping service still counts as running.
    EXPECT_FALSE(win::StartService(service, 0, nullptr));
    EXPECT_EQ(win::GetLastError(), win::ERROR_SERVICE_ALREADY_RUNNING);
    ASSERT_TRUE(waitForSpoolerState(win::SERVICE_STOPPED));
    EXPECT_FALSE(win::ControlService(service, win::SERVICE_CONTROL_STOP, &status));
    EXPECT_EQ(win::GetLastError(), win::ERROR_SERVICE_NOT_ACTIVE);

    EXPECT_TRUE(win::StartService(service, 0, nullptr));
    EXPECT_EQ(state(), win::SERVICE_START_PENDING);
    std::string folder;
    EXPECT_FALSE(win::GetPrinterDriverDirectory(nullptr, nullptr, 1, &folder));
    EXPECT_EQ(win::GetLastError(), win::RPC_S_SERVER_UNAVAILABLE);
    ASSERT_TRUE(waitForSpoolerState(win::SERVICE_RUNNING));
    EXPECT_TRUE(win::GetPrinterDriverDirectory(nullptr, nullptr, 1, &folder));
    win::CloseServiceHandle(service);
    win::CloseServiceHandle(manager);
}

TEST_F(SpoolerService, ControlManagerFailsAsWindowsDoes) {
    EXPECT_EQ(win::OpenService(win::OpenSCManager(nullptr, nullptr, win::SC_MANAGER_CONNECT),
                               "NoSuchService", win::SERVICE_QUERY_STATUS),
              0u);
    EXPECT_EQ(win::GetLastError(), win::ERROR_SERVICE_DOES_NOT_EXIST);

    win::machine::setAdministrator(false);
    EXPECT_EQ(win::OpenSCManager(nullptr, nullptr, win::SC_MANAGER_ALL_ACCESS), 0u);
    EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
    win::SC_HANDLE manager = win::OpenSCManager(nullptr, nullptr, win::SC_MANAGER_CONNECT);
    ASSERT_NE(manager, 0u);
    EXPECT_EQ(win::OpenService(manager, "Spooler", win::SERVICE_STOP), 0u);
    EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
    win::CloseServiceHandle(manager);

    win::machine::setWindowsVersion(win::machine::WindowsVersion::Win98);
    EXPECT_EQ(win::OpenSCManager(nullptr, nullptr, win::SC_MANAGER_ALL_ACCESS), 0u);
    EXPECT_EQ(win::GetLastError(), win::ERROR_CALL_NOT_IMPLEMENTED);
}

} // namespace
} // namespace zq::spooler::test

namespace zq::spooler::test {
namespace {

TEST_F(SpoolerService, AnEndedProcessComesBackWithTheInstalledMonitors) {
    installPrinter("ZINTOR");
    const std::string dll = systemDir_ + "\\" + kMonitorDll;
    ASSERT_TRUE(win::spooler::EndSpoolerProcess(std::chrono::seconds(5)));
    EXPECT_FALSE(win::IsFileHeld(dll));
    ASSERT_NE(win::spooler::PrintJob("ZINTOR", "doc", "after"), 0u);
    ASSERT_TRUE(win::spooler::WaitForPrinterQueueEmpty("ZINTOR", std::chrono::seconds(30)));
    EXPECT_EQ(monitorJobs().size(), 1u);
    EXPECT_TRUE(win::IsFileHeld(dll));
}

TEST_F(SpoolerService, OutlivesNoLongerTheProgramThatStartedItOnceIdle) {
    installPrinter("ZINTOR");
    ASSERT_TRUE(win::spooler::EndSpoolerProcess(std::chrono::seconds(5)));
    // Another program prints and ends: the process it started ends once the job is done.
    win::host::SpawnRequest request;
    request.argv = {ZQ_TEST_SUBMITTER, "ZINTOR", "1", "x"};
    const pid_t submitter = win::host::spawn(request);
    ASSERT_GT(submitter, 0);
    EXPECT_EQ(win::host::waitChild(submitter, 20000), std::optional<int>(0));
    ASSERT_TRUE(win::spooler::WaitForPrinterQueueEmpty("ZINTOR", std::chrono::seconds(30)));
    EXPECT_EQ(monitorJobs().size(), 1u);
    EXPECT_TRUE(win::host::waitServiceProcessEnd("Spooler", 30000));
    EXPECT_FALSE(win::IsFileHeld(systemDir_ + "\\" + kMonitorDll));
    // The next job brings it back, with its monitors.
    ASSERT_NE(win::spooler::PrintJob("ZINTOR", "doc", "again"), 0u);
    ASSERT_TRUE(win::spooler::WaitForPrinterQueueEmpty("ZINTOR", std::chrono::seconds(30)));
    EXPECT_EQ(monitorJobs().size(), 2u);
}

} // namespace
} // namespace zq::spooler::test
