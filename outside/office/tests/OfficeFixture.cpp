#include "OfficeFixture.h"

#include "printer/testing/PrinterInstallation.h"
#include "spooler/PrintQueue.h"
#include "system/ServiceProcess.h"
#include "system/Services.h"
#include "testsupport/ReadAll.h"

#include <QProcess>
#include <chrono>
#include <fstream>

namespace zq::office::test {

OfficeFixture::OfficeFixture() {
    zq::printer::test::installTestPrinter(ZQ_TEST_MONITOR);
}

OfficeFixture::~OfficeFixture() {
    // Leaves no spooler process behind.
    win::host::setServiceRunning("Spooler", false);
    win::host::wakeServiceProcess("Spooler");
    win::host::waitServiceProcessEnd("Spooler", 30000);
}

std::string OfficeFixture::writeFile(const std::string& name, const std::string& content) {
    const auto path = machine_.path() / "docs" / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
}

std::string OfficeFixture::fixture(const std::string& name, bool cut) {
    const std::string bytes = zq::test::readAll(std::filesystem::path(ZQ_OFFICE_FIXTURES) / name);
    EXPECT_FALSE(bytes.empty()) << name;
    return writeFile((cut ? "cut-" : "") + name, cut ? bytes.substr(0, bytes.size() / 2) : bytes);
}

std::string OfficeFixture::lastPrintedText() {
    const std::string jobs = printedJobs();
    const auto at = jobs.rfind("|%PDF-");
    if (at == std::string::npos)
        return {};
    // The monitor ends each job's line with a line break of its own.
    const auto pdf = machine_.path() / "last-job.pdf";
    std::ofstream(pdf, std::ios::binary) << jobs.substr(at + 1, jobs.size() - at - 2);
    QProcess process;
    process.start("pdftotext", {QString::fromStdString(pdf.string()), "-"});
    if (!process.waitForFinished(30000)) {
        process.kill();
        return {};
    }
    return process.readAllStandardOutput().toStdString();
}

std::string OfficeFixture::printedJobs() {
    EXPECT_TRUE(win::spooler::WaitForPrinterQueueEmpty("ZINTOR", std::chrono::seconds(20)));
    return zq::test::readAll(machine_.path() / "monitor-jobs.log");
}

bool OfficeFixture::officeRunningUnder(const std::filesystem::path& folder) {
    const std::string needle = folder.string();
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string command = zq::test::readAll(entry.path() / "cmdline");
        if (command.find(needle) != std::string::npos &&
            command.find("soffice") != std::string::npos)
            return true;
    }
    return false;
}

void ExpectFailure(const std::function<void()>& call, win::HRESULT code) {
    try {
        call();
        ADD_FAILURE() << "the call did not fail";
    } catch (const win::ComError& e) {
        EXPECT_EQ(static_cast<std::uint32_t>(e.code()), static_cast<std::uint32_t>(code))
            << e.description();
    }
}

} // namespace zq::office::test
