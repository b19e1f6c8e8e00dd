#pragma once

// The whole chain across processes, nothing played by a fake, for the chain tests: one
// machine with the printer product and its printer installed as the setup program installs
// them, ZintorLib and zq-office registered, and one private bus for the whole test process
// (RealChain, a GoogleTest environment); a fixture that creates cZintorConverter by name,
// which starts ZintorLib through the bus, and records its events (TheRealChain); and helpers
// that read the PDFs and find the road's processes.

#include "automation/Automation.h"
#include "testsupport/PrivateBus.h"
#include "testsupport/TestMachine.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zintor::chain {

inline constexpr const char* kServerKey = "Software\\Quenlow\\DLLs\\ZintorLib";

std::filesystem::path host(const std::string& windowsPath);
// Page count of a PDF as pdfinfo reads it, -1 when it is not a readable PDF.
int pageCount(const std::string& pdf);
std::string textOf(const std::string& pdf);
// The road's processes of the machine now (their command lines), the bus daemon left out.
std::vector<std::string> roadProcesses();
// The machine's processes whose command line holds `named`.
std::vector<pid_t> processesNamed(const std::string& named);
// The process of an object's server, as the bus knows it.
pid_t serverProcess(const win::automation::DispatchPtr& object);
// A process that has ended and been reaped, or is only left to be.
bool gone(pid_t pid);
// The Office stand-ins' processes (zq-office) of the machine.
std::vector<pid_t> officeProcesses();

// The daemon is the only process it starts itself; the others it waits for at the end, and
// kills (as a failure) those that outlive the bound.
class RealChain : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

    // The printer product's settings file, which the server changes for each job and puts
    // back.
    static const std::filesystem::path& settingsFile();

private:
    std::unique_ptr<zq::test::TestMachine> machine_;
    zq::test::PrivateBus bus_;
    win::automation::DispatchPtr keeper_;
};

struct TheRealChain : ::testing::Test {
    win::automation::DispatchPtr converter;
    win::DWORD cookie = 0;
    std::vector<std::string> ended; // "src > dst ok|failed", in order
    bool terminated = false;
    std::function<void(const std::string& src)> atBegin;
    std::function<void(const std::string& src, bool ok)> atEnd;

    void SetUp() override;
    void TearDown() override;

    static std::string document(const std::string& name, const std::string& content);
    // The server is gone: nothing to disconnect from.
    void forgetServer();
    static void serveFor(std::chrono::milliseconds time);
    // Serves the events until the batch has ended, with a bound on the wait.
    void runBatch();
};

} // namespace zintor::chain
