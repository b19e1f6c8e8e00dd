// The whole road of a document, with only Word played by a fake: the printer product is
// installed by its own installer, its monitor, port, driver and printer "ZINTOR" through the
// spooler as the setup program installs them; Word's PrintOut sends a real PostScript job to
// "ZINTOR", the spooler runs the product's port monitor, Ghostscript makes the PDF and the
// end-process program reports the end of the job to the server's wait.

#include "automation/Automation.h"
#include "files/Files.h"
#include "interface/ZintorLib.h"
#include "machine/ComError.h"
#include "msgloop/MessageLoop.h"
#include "printer/ChildProcess.h"
#include "printer/testing/PrinterInstallation.h"
#include "registry/Registry.h"
#include "routes/InstalledPrinters.h"
#include "routes/ServerLog.h"
#include "routes/testing/FakeOffice.h"
#include "server/cZintorConverter.h"
#include "server/mdlConverter.h"
#include "spooler/PrintQueue.h"
#include "system/MachineLog.h"
#include "testsupport/MachineProcesses.h"
#include "testsupport/MessagePump.h"
#include "testsupport/ProgramOutput.h"
#include "testsupport/ReadAll.h"
#include "testsupport/TestMachine.h"
#include "ui/MessageBox.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace win::automation;
namespace events = zintor::events;
using zintor::cZintorConverter;
using zq::fake::FakeOffice;
namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;
using zq::test::readAll;

constexpr const char* kHelloPage =
    "%!PS\n/Helvetica findfont 24 scalefont setfont 72 700 moveto (Hello) show showpage\n";
constexpr const char* kServerKey = "Software\\Quenlow\\DLLs\\ZintorLib";

struct TheRoadOfADocument : ::testing::Test {
    zq::test::TestMachine machine;
    win::HeadlessMessageBoxes boxes;
    FakeOffice office;
    std::string product; // the product folder, with its trailing backslash
    std::shared_ptr<cZintorConverter> converter;
    std::vector<std::string> ended;          // "src > dst ok|failed", in order
    std::vector<std::string> activePrinters; // Word's active printer at each PrintOut
    bool terminated = false;
    // What Word prints for each document in turn; a page of greeting when nothing is left.
    std::vector<std::string> jobData;
    // Done as Word prints, before the job reaches the printer.
    std::function<void()> atPrintOut;

    void SetUp() override {
        win::SetMessageBoxBackend(&boxes);
        win::EnsureMessageLoop();
        product = zq::printer::test::installProductAndPrinter().productFolder();
        // A broken road fails within the test's time rather than after the default bound,
        // and a busy machine's Ghostscript still ends well inside it.
        win::registry::writeString(win::HKEY_CURRENT_USER, kServerKey, "EndConvertTimeout", "60");
        win::CreateDirectory("C:\\docs");
        win::CreateDirectory("C:\\out");

        office.onPrintOut = [this](const std::string& printed) { printOut(printed); };
        converter = std::make_shared<cZintorConverter>();
        converter->SetFilePause([] { std::this_thread::sleep_for(10ms); });
        auto sink = EventSink::create(zintor::cZintorConverterEvents());
        sink->on(events::BatchTerminated, [this] { terminated = true; });
        sink->on(events::EndConvertion, [this](std::string src, std::string dst, bool ok) {
            ended.push_back(src + " > " + dst + (ok ? " ok" : " failed"));
        });
        DispatchPtr(converter)->connectionPoint()->Advise(sink);
    }
    void TearDown() override {
        converter.reset();
        EXPECT_TRUE(win::spooler::EndSpoolerProcess(30s));
        win::SetMessageBoxBackend(nullptr);
    }

    // Word prints the open document to its active printer: a real job for the spooler.
    void printOut(const std::string& printed) {
        const std::string printer = office.Object("Application")->Value("ActivePrinter").toString();
        activePrinters.push_back(printer);
        if (printer != "ZINTOR")
            throw win::ComError(win::E_FAIL, "Word printed to " + printer);
        if (atPrintOut)
            atPrintOut();
        std::string data = kHelloPage;
        if (!jobData.empty()) {
            data = jobData.front();
            jobData.erase(jobData.begin());
        }
        if (win::spooler::PrintJob(printer, printed, data) == 0) {
            throw win::ComError(win::E_FAIL,
                                "PrintJob failed: " + std::to_string(win::GetLastError()));
        }
    }

    std::string document(const std::string& name) {
        const std::string path = "C:\\docs\\" + name;
        win::WriteWholeFile(path, "not read by the fake");
        return path;
    }
    fs::path host(const std::string& windowsPath) const {
        return win::HostPath(windowsPath).value_or(fs::path());
    }
    std::string settingsFile() const { return readAll(host(product + "res\\zintor.ini")); }
    std::string productLog() const { return readAll(host(product + "zintor.log")); }
    std::string serverValue(const std::string& name) const {
        std::string value;
        win::registry::readString(win::HKEY_CURRENT_USER, kServerKey, name, &value);
        return value;
    }
    // Pumps the message loop until the scheduled batch has ended, at most three minutes.
    void runBatch() {
        ASSERT_TRUE(zq::test::pumpUntil([this] { return terminated; }, 180s))
            << "the batch did not end";
    }
    // A wait that ends only by its bound would fail the batch's three minutes.
    void boundJobsFarBeyondTheBatch() {
        win::registry::writeString(win::HKEY_CURRENT_USER, kServerKey, "EndConvertTimeout", "600");
    }
    // Converts a.doc, whose job is `firstJob`, then b.doc, a page of greeting: a fails (its
    // route, then its PDF), b converts.
    void convertTwoWhereTheFirstFails(const std::string& firstJob) {
        const std::string a = document("a.doc");
        const std::string b = document("b.doc");
        jobData = {firstJob, kHelloPage};
        converter->AddFile(a);
        converter->AddFile(b);
        converter->StartBatch();
        runBatch();
        EXPECT_EQ(ended, (std::vector<std::string>{a + " > C:\\docs\\a.pdf failed",
                                                   a + " > C:\\docs\\a.pdf failed",
                                                   b + " > C:\\docs\\b.pdf ok"}))
            << productLog();
        EXPECT_EQ(zq::test::PdfPageCount(host("C:\\docs\\b.pdf")), 1) << productLog();
    }
    static fs::perms permissionsOf(const fs::path& file) {
        return fs::symlink_status(file).permissions() & fs::perms::mask;
    }
};

TEST_F(TheRoadOfADocument, EachDocumentBecomesItsOwnOnePagePdf) {
    ASSERT_TRUE(converter->FullInstalled());
    const std::string settingsBefore = settingsFile();
    const std::string a = document("a.doc");
    const std::string b = document("b.doc");
    converter->AddFile(a);
    converter->AddFile(b, "C:\\out\\given.pdf");
    converter->StartBatch();
    runBatch();

    EXPECT_EQ(ended, (std::vector<std::string>{a + " > C:\\docs\\a.pdf ok",
                                               b + " > C:\\out\\given.pdf ok"}))
        << converter->ErrLibelle() << "\n"
        << productLog();
    EXPECT_EQ(activePrinters, (std::vector<std::string>{"ZINTOR", "ZINTOR"}));
    EXPECT_EQ(zq::test::PdfPageCount(host("C:\\docs\\a.pdf")), 1) << productLog();
    EXPECT_EQ(zq::test::PdfPageCount(host("C:\\out\\given.pdf")), 1) << productLog();
    EXPECT_EQ(converter->ErrNumber(), 0);
    EXPECT_EQ(serverValue("EndConvert"), "TRUE");
    EXPECT_EQ(serverValue("Lock"), "FALSE");
    EXPECT_EQ(settingsFile(), settingsBefore);
}

TEST_F(TheRoadOfADocument, AMergedBatchBecomesOnePdfAtTheFirstDestination) {
    ASSERT_TRUE(converter->FullInstalled());
    const std::string settingsBefore = settingsFile();
    const std::vector<std::string> sources = {document("first.doc"), document("second.doc")};
    converter->ConvertListOfFile(
        zintor::ItemSource{sources.size(), [sources](std::size_t k) { return sources[k - 1]; }});
    runBatch();

    const std::string merged = "C:\\docs\\first.pdf";
    EXPECT_EQ(ended, (std::vector<std::string>{sources[0] + " > " + merged + " ok",
                                               sources[1] + " > " + merged + " ok"}))
        << converter->ErrLibelle() << "\n"
        << productLog();
    EXPECT_EQ(zq::test::PdfPageCount(host(merged)), 2) << productLog();
    EXPECT_FALSE(fs::exists(host("C:\\docs\\second.pdf")));
    EXPECT_EQ(settingsFile(), settingsBefore);
}

// A client may name its PDF by a host path, as it names its documents.
TEST_F(TheRoadOfADocument, PutsThePdfAtAHostPathDestinationInBothModes) {
    const fs::path out = machine.path() / "host out";
    fs::create_directories(out);
    const std::string a = document("a.doc");
    const std::string b = document("b.doc");
    for (const bool merged : {false, true}) {
        SCOPED_TRACE(merged ? "merged" : "one PDF each");
        ended.clear();
        terminated = false;
        const std::string pdf = (out / (merged ? "merged.pdf" : "first.pdf")).string();
        if (merged) {
            const std::vector<std::string> sources = {a, b};
            converter->ConvertListOfFile(
                zintor::ItemSource{2, [sources](std::size_t k) { return sources[k - 1]; }}, pdf);
        } else {
            converter->ClearListOfFile();
            converter->AddFile(a, pdf);
            converter->StartBatch();
        }
        runBatch();
        std::vector<std::string> expected = {a + " > " + pdf + " ok"};
        if (merged)
            expected.push_back(b + " > " + pdf + " ok");
        EXPECT_EQ(ended, expected) << converter->ErrLibelle() << "\n" << productLog();
        EXPECT_EQ(zq::test::PdfPageCount(pdf), merged ? 2 : 1) << productLog();
        // Shared as its document is, not left to its owner alone.
        EXPECT_EQ(permissionsOf(pdf), permissionsOf(host(a)));
    }
    std::vector<std::string> made;
    for (const auto& entry : fs::directory_iterator(out))
        made.push_back(entry.path().filename().string());
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::string>{"first.pdf", "merged.pdf"}));
}

// "UPPER.PDF" is the name Windows gives the file; the product would end it with ".pdf".
TEST_F(TheRoadOfADocument, PutsThePdfAtADestinationWhoseExtensionIsNotInLowerCase) {
    const fs::path out = machine.path() / "host out";
    fs::create_directories(out);
    const std::string a = document("a.doc");
    const std::string b = document("b.doc");
    struct Case {
        std::string pdf;
        bool merged;
    };
    const Case cases[] = {{(out / "UPPER.PDF").string(), false},
                          {"C:\\out\\CAP.PDF", false},
                          {(out / "Mixed.Pdf").string(), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pdf);
        ended.clear();
        terminated = false;
        std::vector<std::string> expected = {a + " > " + c.pdf + " ok"};
        if (c.merged) {
            const std::vector<std::string> sources = {a, b};
            converter->ConvertListOfFile(
                zintor::ItemSource{2, [sources](std::size_t k) { return sources[k - 1]; }},
                c.pdf);
            expected.push_back(b + " > " + c.pdf + " ok");
        } else {
            converter->ClearListOfFile();
            converter->AddFile(a, c.pdf);
            converter->StartBatch();
        }
        runBatch();
        EXPECT_EQ(ended, expected) << converter->ErrLibelle() << "\n" << productLog();
        EXPECT_EQ(zq::test::PdfPageCount(host(c.pdf)), c.merged ? 2 : 1) << productLog();
    }
    auto names = [](const fs::path& folder) {
        std::vector<std::string> made;
        for (const auto& entry : fs::directory_iterator(folder))
            made.push_back(entry.path().filename().string());
        std::sort(made.begin(), made.end());
        return made;
    };
    EXPECT_EQ(names(out), (std::vector<std::string>{"Mixed.Pdf", "UPPER.PDF"}));
    EXPECT_EQ(names(host("C:\\out")), std::vector<std::string>{"CAP.PDF"});
}

// A PDF at a merged batch's destination is an earlier batch's until a job of this batch has
// made it: when the first job makes none, the next starts the PDF anew.
TEST_F(TheRoadOfADocument, AppendsNothingToAnEarlierBatchsMergedPdf) {
    boundJobsFarBeyondTheBatch();
    const std::string merged = "C:\\out\\merged.pdf";
    auto convertMerged = [&](const std::vector<std::string>& sources) {
        ended.clear();
        terminated = false;
        converter->ConvertListOfFile(
            zintor::ItemSource{sources.size(), [sources](std::size_t k) { return sources[k - 1]; }},
            merged);
        runBatch();
    };
    convertMerged({document("earlier1.doc"), document("earlier2.doc")});
    ASSERT_EQ(zq::test::PdfPageCount(host(merged)), 2) << productLog();
    const std::string a = document("a.doc");
    const std::string b = document("b.doc");
    // Ghostscript cannot convert a's job.
    jobData = {"%!PS\nthis is no PostScript\n", kHelloPage};
    convertMerged({a, b});
    EXPECT_EQ(ended, (std::vector<std::string>{a + " > " + merged + " failed",
                                               b + " > " + merged + " ok"}))
        << productLog();
    EXPECT_EQ(zq::test::PdfPageCount(host(merged)), 1) << productLog();
}

TEST_F(TheRoadOfADocument, TakesAJobThatDidNotEndInTimeOffThePrinter) {
    win::registry::writeString(win::HKEY_CURRENT_USER, kServerKey, "EndConvertTimeout", "2");
    int printed = 0;
    atPrintOut = [&printed] {
        // The second job ends in its own time, however busy the machine.
        if (++printed == 2)
            win::registry::writeString(win::HKEY_CURRENT_USER, kServerKey, "EndConvertTimeout",
                                       "60");
    };
    // Ghostscript never ends the first job; left queued it would end as the second's PDF.
    convertTwoWhereTheFirstFails("%!PS\n{} loop\n");
    EXPECT_TRUE(win::spooler::WaitForPrinterQueueEmpty("ZINTOR", 30s));
    // Its Ghostscript went with it: only the spooler's process is left on the machine, and
    // nothing can write the first job's PDF any more.
    EXPECT_TRUE(zq::test::pumpUntil(
        [this] { return zq::test::MachineProcesses(machine.path()).size() == 1; }, 30s))
        << zq::test::MachineProcesses(machine.path()).size() << " processes";
    EXPECT_FALSE(fs::exists(host("C:\\docs\\a.pdf")));
}

// A server killed in the middle of its batch left a job on the printer that never ends; the
// next batch would queue behind it, or take its end for its own.
TEST_F(TheRoadOfADocument, SendsNoJobWhileAJobOfABatchThatDiedIsOnThePrinter) {
    win::registry::writeString(win::HKEY_CURRENT_USER, kServerKey, "EndConvertTimeout", "2");
    win::registry::writeString(win::HKEY_CURRENT_USER, kServerKey, "Lock", "TRUE");
    ASSERT_NE(win::spooler::PrintJob("ZINTOR", "left behind", "%!PS\n{} loop\n"), 0u);
    std::optional<std::vector<std::uint32_t>> queueAtPrintOut;
    atPrintOut = [&] {
        queueAtPrintOut = zintor::PrinterJobIds("ZINTOR");
        // This batch's own job ends in its own time, however busy the machine.
        win::registry::writeString(win::HKEY_CURRENT_USER, kServerKey, "EndConvertTimeout", "60");
    };
    const std::string a = document("a.doc");
    converter->AddFile(a);
    converter->StartBatch();
    runBatch();
    EXPECT_EQ(ended, (std::vector<std::string>{a + " > C:\\docs\\a.pdf ok"})) << productLog();
    EXPECT_EQ(queueAtPrintOut, std::vector<std::uint32_t>{});
    EXPECT_EQ(zq::test::PdfPageCount(host("C:\\docs\\a.pdf")), 1) << productLog();
    const auto logged = win::host::machineLines(zintor::kServerLogName);
    ASSERT_FALSE(logged.empty());
    EXPECT_NE(logged.back().find("taken off the printer before its first job"), std::string::npos)
        << logged.back();
}

TEST_F(TheRoadOfADocument, EndsTheWaitForAJobOfABatchThatDiedOnCancel) {
    boundJobsFarBeyondTheBatch();
    ASSERT_NE(win::spooler::PrintJob("ZINTOR", "left behind", "%!PS\n{} loop\n"), 0u);
    converter->AddFile(document("a.doc"));
    converter->StartBatch();
    // Once the batch runs and waits: a Cancel from before the batch would not end the wait.
    const win::UINT_PTR cancel = win::SetTimer(300, [this](win::UINT_PTR id) {
        if (zintor::mdlConverter::IsRunning()) {
            win::KillTimer(id);
            converter->Cancel();
        }
    });
    runBatch();
    win::KillTimer(cancel);
    EXPECT_TRUE(ended.empty());
    EXPECT_TRUE(activePrinters.empty()) << "nothing printed";
    const auto logged = win::host::machineLines(zintor::kServerLogName);
    ASSERT_FALSE(logged.empty());
    EXPECT_NE(logged.back().find("stopped while it waited"), std::string::npos) << logged.back();
    zintor::DeletePrinterJobs("ZINTOR");
    EXPECT_TRUE(win::spooler::WaitForPrinterQueueEmpty("ZINTOR", 30s));
}

TEST_F(TheRoadOfADocument, FailsADocumentWhoseJobMadeNoPdfAndKeepsTheOlderOne) {
    boundJobsFarBeyondTheBatch();
    win::WriteWholeFile("C:\\docs\\a.pdf", "an older PDF of the user's");
    converter->SetErrGestion(zintor::AppMsgBox);
    // Ghostscript cannot convert a's job.
    convertTwoWhereTheFirstFails("%!PS\nthis is no PostScript\n");
    EXPECT_EQ(converter->ErrType(), zintor::PDFFileNotFound);
    EXPECT_EQ(readAll(host("C:\\docs\\a.pdf")), "an older PDF of the user's");
    EXPECT_NE(productLog().find("no PDF was made, so ProcessPDF is not run"), std::string::npos)
        << productLog();
}

TEST_F(TheRoadOfADocument, FailsADocumentAtOnceWhenItsEndCannotBeReported) {
    boundJobsFarBeyondTheBatch();
    struct Case {
        const char* what;
        bool whilePrinting; // or before the batch
        std::function<void()> breakRoad;
        std::string named; // what the document's error text names
    };
    const fs::path hive = machine.path() / "hkcu.sqlite";
    const Case cases[] = {
        {"an end-process program that cannot write", false,
         [] {
             win::registry::writeString(win::HKEY_LOCAL_MACHINE, kServerKey, "EndProcessExe",
                                        "Z:\\bin\\false");
         },
         "HKEY_CURRENT_USER\\Software\\Quenlow\\DLLs\\ZintorLib"},
        {"a hive damaged under the server", true,
         [&] {
             // The hive and its write-ahead log, which holds what was not checkpointed yet.
             for (const char* suffix : {"", "-wal"}) {
                 const fs::path garbage = machine.path() / "garbage";
                 std::ofstream(garbage, std::ios::binary) << std::string(8192, '\x5a');
                 fs::rename(garbage, hive.string() + suffix);
             }
         },
         hive.string()},
    };
    std::string endProcess;
    win::registry::readString(win::HKEY_LOCAL_MACHINE, kServerKey, "EndProcessExe", &endProcess);
    converter->SetErrGestion(zintor::AppMsgBox);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        win::registry::writeString(win::HKEY_LOCAL_MACHINE, kServerKey, "EndProcessExe",
                                   endProcess);
        const std::string a = document("a.doc");
        ended.clear();
        terminated = false;
        if (c.whilePrinting)
            atPrintOut = c.breakRoad;
        else
            c.breakRoad();
        converter->ClearListOfFile();
        converter->AddFile(a);
        converter->StartBatch();
        runBatch();
        ASSERT_FALSE(ended.empty());
        EXPECT_EQ(ended.front(), a + " > C:\\docs\\a.pdf failed") << productLog();
        EXPECT_NE(converter->ErrLibelle().find(c.named), std::string::npos)
            << converter->ErrLibelle() << "\n"
            << productLog();
    }
}

TEST_F(TheRoadOfADocument, SharesThePdfNoWiderThanItsDocumentAndFollowsNoLink) {
    // What the user's umask lets a new file have: read for all, write for the owner.
    const mode_t umaskBefore = ::umask(022);
    const std::string a = document("private.doc");
    const std::string b = document("shared.doc");
    fs::permissions(host(a), fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(host(b), fs::perms::owner_read | fs::perms::owner_write |
                                 fs::perms::group_read | fs::perms::others_read);
    // A link planted where b's PDF goes, to a file of somebody else's.
    const fs::path victim = machine.path() / "victim";
    std::ofstream(victim) << "not to be written";
    fs::create_symlink(victim, host("C:\\docs\\shared.pdf"));
    converter->AddFile(a);
    converter->AddFile(b);
    converter->StartBatch();
    runBatch();

    EXPECT_EQ(ended, (std::vector<std::string>{a + " > C:\\docs\\private.pdf ok",
                                               b + " > C:\\docs\\shared.pdf ok"}))
        << productLog();
    EXPECT_EQ(permissionsOf(host("C:\\docs\\private.pdf")),
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(host("C:\\docs\\shared.pdf"))));
    EXPECT_EQ(permissionsOf(host("C:\\docs\\shared.pdf")),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
    EXPECT_EQ(readAll(victim), "not to be written");
    // Nothing of the printer's is left beside the PDFs.
    for (const auto& entry : fs::directory_iterator(host("C:\\docs")))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
    ::umask(umaskBefore);
}

} // namespace
