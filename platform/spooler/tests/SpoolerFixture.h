#pragma once

// A machine with a test port monitor whose program appends each job to the machine's file
// "monitor-jobs.log", and the means to install a driver and printers on it.

#include "spooler/Spooler.h"
#include "testsupport/TestMachine.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zq::spooler::test {

inline constexpr const char* kMonitor = "Test Monitor";
inline constexpr const char* kMonitorDll = "testmon.dll";
inline constexpr const char* kPort = "TESTPORT";
inline constexpr const char* kDriver = "Test Printer Driver";

class SpoolerFixture : public ::testing::Test {
protected:
    SpoolerFixture();
    ~SpoolerFixture() override;

    std::filesystem::path host(const std::string& windowsPath) const;
    // A monitor DLL in the system folder naming the test monitor's program.
    void writeMonitorFile(const std::string& dll, const std::string& program = ZQ_TEST_MONITOR);
    win::BOOL addMonitor(const std::string& name = kMonitor, const std::string& dll = kMonitorDll);
    // The port's key under the monitor's, as the setup program writes it.
    void configurePort(const std::string& monitor = kMonitor, const std::string& port = kPort);
    void writeDriverFiles();
    win::BOOL addDriver(const std::string& name = kDriver);
    win::BOOL addPrinter(const std::string& name, const std::string& port = kPort,
                         const std::string& driver = kDriver);
    // Monitor, port, driver and one printer.
    void installPrinter(const std::string& name);

    std::vector<std::string> monitorJobs() const;
    std::string spoolerLog() const;
    bool keyExists(const std::string& key) const;

    // Through the service control manager, waiting (bounded) for the new state.
    void stopSpooler();
    void startSpooler();
    win::DWORD spoolerState();
    bool waitForSpoolerState(win::DWORD state);

    zq::test::TestMachine machine_;
    std::string systemDir_;
    std::string driverDir_;
};

inline constexpr const char* kPrint = "SYSTEM\\CurrentControlSet\\Control\\Print";

} // namespace zq::spooler::test
