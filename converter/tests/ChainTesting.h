#pragma once

// The whole chain across processes, nothing played by a fake, for the chain tests: one
// machine with the printer product and its printer installed as the setup program installs
// them, ZintorLib and zq-office registered, and one private bus for the whole test process
// (RealChain, a GoogleTest environment); a fixture that creates cZintorConverter by name,
// which starts ZintorLib through the bus, and records its events (TheRealChain); and helpers
// that read the PDFs and find the road's processes.

#include "automation/Automation.h"
#include "testsupport/TestMachine.h"

#include <QProcess>
#include <QStringList>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zintor::chain {

inline constexpr const char* kServerKey = "Software\\Quenlow\\DLLs\\ZintorLib";

// Output of a program run without a shell, empty when it fails or outlasts its bound.
std::string outputOf(const QString& program, const QStringList& arguments);
std::filesystem::path host(const std::string& windowsPath);
// Page count of a PDF as pdfinfo reads it, -1 when it is not a readable PDF.
int pageCount(const std::string& pdf);
std::string textOf(const std::string& pdf);
std::string readAll(const std::filesystem::path& file);
// Processes other than this one that run on the machine (they inherit its ZQ_MACHINE): the
// servers, the office processes, the spooler, the daemon; with `named`, only those whose
// command line holds it.
std::vector<pid_t> machineProcesses(const std::string& named = {});

// The daemon is the only process it starts itself; the others it waits for at the end, and
// kills (as a failure) those that outlive the bound.
class RealChain : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

    static const std::filesystem::path& machine();
    // The printer product's settings file, which the server changes for each job and puts
    // back.
    static const std::filesystem::path& settingsFile();

private:
    std::unique_ptr<zq::test::TestMachine> machine_;
    std::unique_ptr<QProcess> daemon_;
    win::automation::DispatchPtr keeper_;
};

struct TheRealChain : ::testing::Test {
    win::automation::DispatchPtr converter;
    win::DWORD cookie = 0;
    std::vector<std::string> ended; // "src > dst ok|failed", in order
    bool terminated = false;
    // Called at each BeginConvertion, before the route opens the document.
    std::function<void(const std::string& src)> onBegin;
    // The error state when a document first failed: "ErrType ErrNumber ErrLibelle".
    std::map<std::string, std::string> failures;

    void SetUp() override;
    void TearDown() override;

    static std::string document(const std::string& name, const std::string& content);
    // Serves the events until the batch has ended, with a bound on the wait.
    void runBatch();
};

} // namespace zintor::chain
