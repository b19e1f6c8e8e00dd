// The batch of the server object on a machine with the printer product installed, with fake
// Office applications and a fake end-process program that reports each job at its PrintOut.

#include "automation/Automation.h"
#include "core/PathNames.h"
#include "core/ServerKeys.h"
#include "files/Files.h"
#include "inifile/zqIniFile.h"
#include "interface/ZintorLib.h"
#include "machine/Machine.h"
#include "msgloop/MessageLoop.h"
#include "registry/zqRegistry.h"
#include "routes/testing/FakeEndProcess.h"
#include "routes/testing/FakeOffice.h"
#include "server/BatchProgress.h"
#include "server/MachineBatchLock.h"
#include "server/cZintorConverter.h"
#include "testsupport/MessagePump.h"
#include "testsupport/TestMachine.h"
#include "ui/MessageBox.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace win::automation;
namespace events = zintor::events;
using zintor::cZintorConverter;
using zq::fake::FakeEndProcess;
using zq::fake::FakeOffice;

namespace {

using Seen = std::vector<std::string>;

// The product's settings file. Tests compare it with kOriginalSettings to prove a batch put it
// back.
constexpr const char* kSettingsPath = "C:\\Program Files\\zintor\\res\\zintor.ini";
constexpr const char* kEndProcessExe = "C:\\Program Files\\zintor\\EndProcess.exe";
// The spooler's key for the printer named ZINTOR; installProduct gives it a port.
constexpr const char* kPrinterKey = "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\ZINTOR";
// Word's own number 5174: the document cannot be opened.
constexpr win::HRESULT kWordCannotOpen = static_cast<win::HRESULT>(0x800A1436u);
// Word's 4248: no document is open.
constexpr win::HRESULT kWordNothingOpen = static_cast<win::HRESULT>(0x800A1098u);
// What the user's settings file holds before any batch. Each batch must leave the file byte for
// byte like this. The "Kept=yes" section checks that sections the batch does not use survive.
constexpr const char* kOriginalSettings =
    "[Parameters]\r\nIsXPor2000=1\r\nAutolaunch=0\r\nEmail=0\r\nCombine Documents=0\r\n"
    "Output File=earlier\r\n\r\n[Other]\r\nKept=yes\r\n";

// These four helpers format events the same way the sink records them, so expected sequences
// compare as plain strings.
std::string begin(const std::string& src, const std::string& dst) {
    return "Begin " + src + " > " + dst;
}
std::string progress(int percent) {
    return "Progress " + std::to_string(percent);
}
std::string end(const std::string& src, const std::string& dst, bool ok) {
    return std::string(ok ? "End ok " : "End failed ") + src + " > " + dst;
}
std::string converted(const std::string& src, const std::string& dst) {
    return "Converted " + src + " > " + dst;
}

// Sets up a machine with the product installed, fake Office applications that record calls, and a
// converter whose every event lands in seen.
struct ABatch : ::testing::Test {
    zq::test::TestMachine machine;
    win::HeadlessMessageBoxes boxes;
    std::unique_ptr<win::zqRegistry> registry;
    FakeOffice office;
    // The fake end process reports a job as done when that job's PrintOut happens.
    FakeEndProcess endProcess{FakeEndProcess::Cue::AtPrintOut};
    std::shared_ptr<cZintorConverter> converter;
    Seen seen;
    // Counts file pauses instead of sleeping, so a batch of two files adds 2 here and waits no
    // time.
    int pauses = 0;
    // Documents whose Open fails, and PDFs the fake product writes when a job is printed.
    std::set<std::string> failingOpens;
    std::map<std::string, std::string> pdfOfJob; // printed name ("Word", ...) to PDF path
    // Per printed job: settings keys and registry values as the product would find them.
    std::vector<std::map<std::string, std::string>> jobs;
    std::function<void()> atPrintOut;

    void SetUp() override {
        // The box backend is installed before the converter exists, so any box the converter shows
        // is captured in boxes.shown() rather than displayed.
        win::SetMessageBoxBackend(&boxes);
        // The pending-start timer only fires when a message loop runs.
        win::EnsureMessageLoop();
        registry = win::zqRegistry::create();
        // Installed before the converter is made, because the constructor decides FullInstalled.
        installProduct();
        // A 5-second end-convert timeout is set before creation so the batches in these tests are
        // bounded.
        registry->SetValue(hkcu(), zintor::kServerKey, 1, "EndConvertTimeout", "5");
        converter = std::make_shared<cZintorConverter>();
        converter->SetFilePause([this] { ++pauses; });
        auto sink = EventSink::create(zintor::cZintorConverterEvents());
        sink->on(events::BatchStarted, [this] { seen.push_back("BatchStarted"); });
        sink->on(events::BatchTerminated, [this] { seen.push_back("BatchTerminated"); });
        sink->on(events::BeginConvertion,
                 [this](std::string s, std::string d) { seen.push_back(begin(s, d)); });
        sink->on(events::OnProgress, [this](std::int16_t p) { seen.push_back(progress(p)); });
        sink->on(events::EndConvertion,
                 [this](std::string s, std::string d, bool ok) { seen.push_back(end(s, d, ok)); });
        sink->on(events::FileConverted,
                 [this](std::string s, std::string d) { seen.push_back(converted(s, d)); });
        DispatchPtr(converter)->connectionPoint()->Advise(sink);

        // When Open is called on a document listed in failingOpens, the next Open of that object
        // fails once. For Word documents the following PrintOut also fails, since no document is
        // open.
        office.script.onCall = [this](const zq::fake::CallRecord& call) {
            const Variant* name = call.named("fileName");
            if (call.member == "Open" && name && failingOpens.count(name->toString())) {
                office.script.FailOn(call.object + ".Open", kWordCannotOpen, "Cannot open", 1);
                // As Word does: nothing is open to print.
                if (call.object == "Documents")
                    office.script.FailOn(
                        "Word.PrintOut", kWordNothingOpen,
                        "This command is not available because no document is open", 1);
            }
        };
        // Snapshots the settings keys and registry values as the product would see them at print
        // time, before the atPrintOut hook runs, so a cancel inside the hook does not alter the
        // recorded job.
        office.onPrintOut = [this](const std::string& printed) {
            std::map<std::string, std::string> job;
            for (const char* key : {"Email", "Autolaunch", "Combine Documents", "Output File",
                                    "Output Folder", "ProcessPDF", "Conversion Parameters"}) {
                job[key] = settingsKey(key);
            }
            job["EndProcessFile"] =
                registry->GetValue(hkcu(), zintor::kServerKey, 1, "EndProcessFile");
            job["Lock"] = value("Lock");
            jobs.push_back(job);
            // A PDF is written only for job names found in pdfOfJob; any other job ends without
            // one.
            if (auto pdf = pdfOfJob.find(printed); pdf != pdfOfJob.end()) {
                win::WriteWholeFile(pdf->second, "%PDF");
            }
            if (atPrintOut) {
                atPrintOut();
            }
            // Reports the job last, after its PDF exists, so the batch finds the file when the job
            // ends.
            endProcess.JobPrinted();
        };
    }
    void TearDown() override {
        // The converter is dropped while the headless box backend is still installed.
        converter.reset();
        win::SetMessageBoxBackend(nullptr);
    }

    static win::LONG hkcu() { return static_cast<win::LONG>(win::HKEY_CURRENT_USER); }
    static win::LONG hklm() { return static_cast<win::LONG>(win::HKEY_LOCAL_MACHINE); }

    // The end-process program's path, the product's folder with its settings file, and the
    // printer "ZINTOR" where the spooler keeps its printers.
    void installProduct() {
        registry->SetValue(hklm(), zintor::kServerKey, 1, "EndProcessExe", kEndProcessExe);
        registry->SetValue(hklm(), "Software\\zintor", 1, "Path", "C:\\Program Files\\");
        for (const char* folder : {"C:\\Program Files", "C:\\Program Files\\zintor",
                                   "C:\\Program Files\\zintor\\res", "C:\\docs", "C:\\out"})
            win::CreateDirectory(folder);
        win::WriteWholeFile(kSettingsPath, kOriginalSettings);
        registry->SetValue(hklm(), kPrinterKey, 1, "Port", "ZINTOR:");
    }
    std::string settingsKey(const std::string& key) {
        // A fresh INI object reads the file each time, so values always come from the disk at that
        // moment.
        auto ini = win::zqIniFile::create();
        ini->LoadFile(kSettingsPath);
        return ini->ReadKey(key, "Parameters");
    }
    std::string value(const std::string& name) {
        return registry->GetValue(hkcu(), zintor::kServerKey, 1, name);
    }
    std::string document(const std::string& name) {
        win::WriteWholeFile("C:\\docs\\" + name, "x");
        return "C:\\docs\\" + name;
    }
    // Runs a batch the way clients start one, through the pending-start timer.
    void runScheduled() {
        // Start runs inside the timer callback, which empties the slot first. The test reads its
        // results once this pump stops, and fails after 20 seconds.
        ASSERT_TRUE(zq::test::pumpUntil([] { return !zintor::mdlConverter::IsScheduled(); },
                                        std::chrono::seconds(20)));
    }
    void runSingle() {
        converter->StartBatch();
        runScheduled();
    }
    void runMerged(const std::vector<std::string>& sources, const std::string& dst = "") {
        // Positions start at 1, so position k reads sources[k - 1]; only the first source gets
        // dst.
        converter->ConvertListOfFile(
            zintor::ItemSource{sources.size(), [sources](std::size_t k) { return sources[k - 1]; }},
            dst);
        runScheduled();
    }
    std::vector<std::string> jobValues(const std::string& key) const {
        std::vector<std::string> values;
        for (const auto& job : jobs)
            values.push_back(job.at(key));
        return values;
    }
};

TEST_F(ABatch, SeesTheInstalledProduct) {
    // The product installed in SetUp is found when the converter is created.
    EXPECT_TRUE(converter->FullInstalled());
}

// Two files, a Word a.doc then a PowerPoint b.ppt, in each combination of merged or single, route
// ok or failed, and PDF present or absent. The events differ only after the second file's
// progress.
TEST_F(ABatch, RaisesTheEventsOfEachKindOfFile) {
    struct Case {
        const char* name;
        bool merged;
        bool routeOk;
        bool pdf; // present after the job (made by it, or left by an earlier file; merged:
                  // appended to by it)
        std::vector<std::string> second; // events of the second file after its progress
    };
    const std::string a = "C:\\docs\\a.doc";
    const std::string b = "C:\\docs\\b.ppt";
    const std::string aPdf = "C:\\docs\\a.pdf";
    const std::string bPdf = "C:\\docs\\b.pdf";
    const std::vector<Case> cases = {
        {"merged, printed", true, true, true, {end(b, aPdf, true), converted(b, aPdf)}},
        // The job ended but the merged PDF is as the first document left it.
        {"merged, printed, not appended",
         true,
         true,
         false,
         {end(b, aPdf, false), converted(b, aPdf)}},
        // A failed document has had its end: the merged PDF does not hold it.
        {"merged, failed", true, false, false, {end(b, "", false), converted(b, aPdf)}},
        {"single, printed, PDF made", false, true, true, {end(b, bPdf, true), converted(b, bPdf)}},
        {"single, printed, no PDF", false, true, false, {end(b, bPdf, false), converted(b, bPdf)}},
        {"single, failed, no PDF",
         false,
         false,
         false,
         {end(b, bPdf, false), end(b, bPdf, false), converted(b, bPdf)}},
        // A PDF from before the job is not taken for the job's.
        {"single, failed, earlier PDF",
         false,
         false,
         true,
         {end(b, bPdf, false), end(b, bPdf, false), converted(b, bPdf)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        pauses = 0;
        win::DeleteFile(aPdf);
        win::DeleteFile(bPdf);
        document("a.doc");
        document("b.ppt");
        pdfOfJob = {{"Word", aPdf}};
        failingOpens.clear();
        // A failed route is made by failing b's Open.
        if (!c.routeOk)
            failingOpens.insert(b);
        // With a working route, the presentation job writes b's PDF: into a.pdf when merged, else
        // b.pdf. With a failed route the PDF is written beforehand, so it must not count as the
        // job's.
        if (c.pdf) {
            if (c.routeOk)
                pdfOfJob["Presentation"] = c.merged ? aPdf : bPdf;
            else
                win::WriteWholeFile(bPdf, "%PDF");
        }
        if (c.merged) {
            runMerged({a, b});
        } else {
            converter->ClearListOfFile();
            converter->AddFile(a);
            converter->AddFile(b);
            runSingle();
        }
        const std::string first = aPdf;
        // Two files give progress 50 then 100. In merged mode the second file's destination is the
        // first file's PDF.
        Seen expected = {"BatchStarted",      begin(a, first),
                         progress(50),        end(a, first, true),
                         converted(a, first), begin(b, c.merged ? first : bPdf),
                         progress(100)};
        expected.insert(expected.end(), c.second.begin(), c.second.end());
        expected.push_back("BatchTerminated");
        EXPECT_EQ(seen, expected);
        // One pause per file, including the one that failed.
        EXPECT_EQ(pauses, 2);
        // PDFFileNotFound is expected when the route worked but made no PDF, or when a single-file
        // route failed. A merged failed route has its own error and is not checked here.
        if (c.routeOk ? !c.pdf : !c.merged) {
            EXPECT_EQ(converter->ErrType(), zintor::PDFFileNotFound);
            EXPECT_EQ(converter->ErrNumber(), static_cast<std::int32_t>(0x80040007u));
            EXPECT_EQ(converter->ErrLibelle(), "Can't generate file " + b + " ");
        }
        // Single mode writes the derived destination back into the list; merged mode leaves the
        // second item's destination empty.
        EXPECT_EQ(converter->Files().Item(2).FileDst, c.merged ? "" : bPdf);
    }
    EXPECT_TRUE(boxes.shown().empty()); // ErrGestion None: no box, not even for a missing PDF
}

TEST_F(ABatch, StopsAtTheFirstFailureOnlyWhenHaltOnErrorIsTrue) {
    // Only -1 counts as true. With -1 the batch stops after b fails; with 1 it goes on to c, like
    // with any value other than -1.
    for (const std::int16_t halt : {std::int16_t{-1}, std::int16_t{1}}) {
        SCOPED_TRACE(halt);
        seen.clear();
        // Counts are taken before each pass so that only this pass's calls are compared.
        const std::size_t opensBefore = office.script.CountOf("Workbooks.Open");
        const std::size_t quitsBefore = office.script.CountOf("Quit");
        const auto a = document("a.doc");
        const auto b = document("b.doc");
        const auto c = document("c.xls");
        // A workbook with one non-empty cell, so c converts as a normal file.
        office.AddWorkbook(c, {{zq::fake::FakeSheet{1, Variant("x"), std::nullopt}}});
        failingOpens = {b};
        pdfOfJob = {};
        converter->ClearListOfFile();
        for (const auto& src : {a, b, c})
            converter->AddFile(src, "C:\\out\\" + zintor::GetFileBaseName(src) + ".pdf");
        converter->SetHaltOnError(halt);
        runSingle();
        // Three files give progress 33 and 67. a ends failed because pdfOfJob is empty and no PDF
        // appears.
        const Seen firstTwo = {"BatchStarted",
                               begin(a, "C:\\out\\a.pdf"),
                               progress(33),
                               end(a, "C:\\out\\a.pdf", false),
                               converted(a, "C:\\out\\a.pdf"),
                               begin(b, "C:\\out\\b.pdf"),
                               progress(67),
                               end(b, "C:\\out\\b.pdf", false)};
        Seen expected = firstTwo;
        if (halt == 1) {
            expected.insert(expected.end(),
                            {end(b, "C:\\out\\b.pdf", false), converted(b, "C:\\out\\b.pdf"),
                             begin(c, "C:\\out\\c.pdf"), progress(100),
                             end(c, "C:\\out\\c.pdf", false), converted(c, "C:\\out\\c.pdf")});
        }
        expected.push_back("BatchTerminated");
        EXPECT_EQ(seen, expected);
        // Excel is opened only when the batch reaches c, which only happens with halt 1.
        EXPECT_EQ(office.script.CountOf("Workbooks.Open") - opensBefore, halt == 1 ? 2u : 0u);
        // Word quit without saving; Excel, when it was started, by its Quit without argument.
        Seen quits = {"Word.Quit(Integer(0))"};
        if (halt == 1)
            quits.push_back("Excel.Quit()");
        const Seen allQuits = office.script.CallsTo("Quit");
        EXPECT_EQ(Seen(allQuits.begin() + static_cast<std::ptrdiff_t>(quitsBefore), allQuits.end()),
                  quits);
        // After either outcome the batch's lock value is back to FALSE and the settings file is as
        // before.
        EXPECT_EQ(value("Lock"), "FALSE");
        EXPECT_EQ(win::ReadWholeFile(kSettingsPath), kOriginalSettings);
    }
}

// Three documents merged into all.pdf: mailing and showing the result are asked for only on the
// third job. Every job after the first appends to the PDF.
TEST_F(ABatch, MailsAndShowsAMergedPdfAfterItsLastJobOnly) {
    const auto a = document("a.doc");
    const auto b = document("b.rtf");
    const auto c = document("c.txt");
    converter->SetEMail(-1);
    converter->SetAutolaunch(-1);
    pdfOfJob = {{"Word", "C:\\out\\all.pdf"}};
    runMerged({a, b, c}, "C:\\out\\all.pdf");
    // The jobs run with 0, 0 and 1, while the client's stored -1 is left untouched.
    EXPECT_EQ(jobValues("Email"), (Seen{"0", "0", "1"}));
    EXPECT_EQ(jobValues("Autolaunch"), (Seen{"0", "0", "1"}));
    EXPECT_EQ(jobValues("Combine Documents"), (Seen{"0", "1", "1"}));
    EXPECT_EQ(jobValues("Output File"), (Seen{"all", "all", "all"}));
    EXPECT_EQ(jobValues("Output Folder"), (Seen{"C:\\out\\", "C:\\out\\", "C:\\out\\"}));
    EXPECT_EQ(converter->EMail(), -1);
    EXPECT_EQ(converter->Autolaunch(), -1);
    EXPECT_EQ(seen.back(), "BatchTerminated");
    // The last three events are c's end, c's converted and BatchTerminated.
    EXPECT_EQ(seen[seen.size() - 3], end(c, "C:\\out\\all.pdf", true));
}

TEST_F(ABatch, LeavesMailOffWhenAMergedBatchIsCancelled) {
    const auto a = document("a.doc");
    const auto b = document("b.doc");
    converter->SetEMail(-1);
    // Cancelled while the first job prints, so the second document is never started.
    atPrintOut = [this] { converter->Cancel(); };
    pdfOfJob = {{"Word", "C:\\docs\\a.pdf"}};
    runMerged({a, b});
    EXPECT_EQ(jobs.size(), 1u);
    // Unlike a completed merge, the cancelled batch leaves the client's EMail at 0.
    EXPECT_EQ(converter->EMail(), 0);
    EXPECT_EQ(pauses, 0); // cancelled: no pause
    EXPECT_EQ(seen, (Seen{"BatchStarted", begin(a, "C:\\docs\\a.pdf"), progress(50),
                          end(a, "C:\\docs\\a.pdf", true), converted(a, "C:\\docs\\a.pdf"),
                          "BatchTerminated"}));
    EXPECT_EQ(office.script.CallsTo("Quit"), (Seen{"Word.Quit(Integer(0))"}));
}

// Two single conversions: a presentation with an explicit destination and a Word document with a
// derived one. Word's Quit fails at the end of the batch, and boxes are enabled.
TEST_F(ABatch, WritesEachJobsSettingsAndPutsTheFileBackAsItWas) {
    const auto report = document("report.doc");
    const auto other = document("other.ppt");
    converter->AddFile(other, "C:\\out\\result.pdf");
    converter->AddFile(report);
    converter->SetErrGestion(zintor::AppMsgBox);
    // Word gone by the end: PowerPoint is still quit, and the error state keeps the files'.
    office.script.FailOn("Word.Quit", static_cast<win::HRESULT>(0x800706BEu), "gone");
    runSingle();
    ASSERT_EQ(jobs.size(), 2u);
    // An explicit destination is written as its base name "result"; a derived one as the full
    // path.
    EXPECT_EQ(jobValues("Output File"), (Seen{"result", "C:\\docs\\report.pdf"}));
    EXPECT_EQ(jobValues("Output Folder"), (Seen{"C:\\out\\", "C:\\docs\\"}));
    EXPECT_EQ(jobValues("EndProcessFile"), (Seen{"result", "C:\\docs\\report.pdf"}));
    EXPECT_EQ(jobValues("Combine Documents"), (Seen{"0", "0"}));
    // Each job sees the lock set to TRUE while it prints.
    EXPECT_EQ(jobValues("Lock"), (Seen{"TRUE", "TRUE"}));
    EXPECT_EQ(jobs[0].at("ProcessPDF"), std::string(kEndProcessExe) + " -EndConvert");
    EXPECT_EQ(jobs[0].at("Conversion Parameters"),
              std::string(zintor::kDefaultConversionParameters) + " ");
    EXPECT_EQ(converter->Files().Item(2).FileDst, "C:\\docs\\report.pdf");

    EXPECT_EQ(win::ReadWholeFile(kSettingsPath), kOriginalSettings);
    // The backup beside the settings file holds the user's original content.
    EXPECT_EQ(win::ReadWholeFile("C:\\Program Files\\zintor\\res\\zintor.qld"), kOriginalSettings);
    EXPECT_EQ(value("Lock"), "FALSE");
    // PowerPoint is still quit after Word's Quit fails.
    EXPECT_EQ(office.script.CallsTo("Quit"), (Seen{"Word.Quit(Integer(0))", "Powerpoint.Quit()"}));
    EXPECT_EQ(office.Created("Word.Application"), 1);
    // The error state keeps the files' error, not the failed Quit's, and no box is shown despite
    // AppMsgBox.
    EXPECT_EQ(converter->ErrType(), zintor::PDFFileNotFound);
    EXPECT_TRUE(boxes.shown().empty());
}

// An empty first workbook in a merge: it ends failed twice and gets no job, so the Word document
// after it starts the merged PDF under the workbook's name.
TEST_F(ABatch, StartsTheMergedPdfAgainAfterAnEmptyWorkbook) {
    const auto book = document("book.xls");
    const auto a = document("a.doc");
    office.AddWorkbook(book, {{zq::fake::FakeSheet{}}});
    const std::string first = "C:\\docs\\book.pdf";
    pdfOfJob = {{"Word", first}};
    runMerged({book, a});
    // The empty workbook is in no PDF; the next document starts the merged PDF where the
    // events say it is.
    EXPECT_EQ(seen,
              (Seen{"BatchStarted", begin(book, first), progress(50), end(book, first, false),
                    end(book, first, false), converted(book, first), begin(a, first),
                    progress(100), end(a, first, true), converted(a, first), "BatchTerminated"}));
    // The empty workbook sets a number and a text but leaves ErrType at NoError.
    EXPECT_EQ(converter->ErrType(), zintor::NoError);
    EXPECT_EQ(converter->ErrNumber(), static_cast<std::int32_t>(0x80040009u));
    EXPECT_EQ(converter->ErrLibelle(), "Excel file empty :  " + book);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].at("Output File"), "book");
    EXPECT_EQ(jobs[0].at("Output Folder"), "C:\\docs\\");
    // The only job starts a new PDF (Combine Documents 0) instead of appending.
    EXPECT_EQ(jobs[0].at("Combine Documents"), "0");
}

// No PDF appears at all.pdf, and the pass with an older file there must not take it for the
// batch's.
TEST_F(ABatch, ReportsNoDocumentOfAMergedBatchConvertedWhenItsPdfIsMissing) {
    const auto a = document("a.doc");
    const auto b = document("b.doc");
    const std::string all = "C:\\out\\all.pdf";
    // The jobs end but put no PDF at the destination; an older PDF there is not theirs.
    pdfOfJob = {};
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "an older PDF there" : "nothing there");
        seen.clear();
        win::DeleteFile(all);
        if (older)
            win::WriteWholeFile(all, "%PDF of an earlier batch");
        runMerged({a, b}, all);
        EXPECT_EQ(seen, (Seen{"BatchStarted", begin(a, all), progress(50), end(a, all, false),
                              converted(a, all), begin(b, all), progress(100), end(b, all, false),
                              converted(b, all), "BatchTerminated"}));
        EXPECT_EQ(converter->ErrType(), zintor::PDFFileNotFound);
        EXPECT_EQ(converter->ErrLibelle(), "Can't generate file " + b + " ");
    }
}

// Each case has one destination the batch must refuse. That document fails while the rest of the
// list still converts, and the settings file keeps its "earlier" output name.
TEST_F(ABatch, FailsADocumentWhoseOutputNameCannotBeGivenAndGoesOn) {
    using Text = std::pair<std::string, std::string>; // before and after the source
    const Text unusable = {"Can't give the PDF file of ",
                           " a usable name of its own : convertion stopped"};
    const Text notFull = {"The PDF file of ",
                          " must be named by a full path, from a drive or a root : convertion "
                          "stopped"};
    const auto a = document("a.doc");
    const auto b = document("b.doc");
    const auto broken = document("two\nlines.doc");
    // C:\out\b.pdf as a host path, which names a file of drive C: by another name.
    const std::string hostB = win::HostPath("C:\\out\\b.pdf")->string();
    converter->SetErrGestion(zintor::AppMsgBox);
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files; // src, dst
        bool merged;
        std::string failed; // the source refused first
        Seen outputFiles;   // of the jobs that were printed
        std::string made;   // the PDF the printed job makes
        Text text;          // the refusal's
    };
    const std::vector<Case> cases = {
        // Without a dot the destination has no name: "Output File" would keep "earlier".
        {"destination without a dot",
         {{a, "C:\\out\\result"}, {b, ""}},
         false,
         a,
         {"C:\\docs\\b.pdf"},
         "C:\\docs\\b.pdf",
         unusable},
        {"name with a line break",
         {{broken, ""}, {b, "C:\\out\\b.pdf"}},
         false,
         broken,
         {"b"},
         "C:\\out\\b.pdf",
         unusable},
        // The product would make C:\out\existing.pdf.
        {"an extension other than .pdf",
         {{a, "C:\\out\\existing.txt"}, {b, ""}},
         false,
         a,
         {"C:\\docs\\b.pdf"},
         "C:\\docs\\b.pdf",
         unusable},
        // Every file of the merge would go under the first one's name.
        {"merge without a name", {{a, "C:\\out\\all"}, {b, ""}}, true, a, {}, "", unusable},
        {"merge to another extension", {{a, "C:\\out\\old.tmp"}, {b, ""}}, true, a, {}, "",
         unusable},
        // The product would put it in a folder of its own, or the server's current one.
        {"a bare name",
         {{a, "bare.pdf"}, {b, ""}},
         false,
         a,
         {"C:\\docs\\b.pdf"},
         "C:\\docs\\b.pdf",
         notFull},
        {"a relative path",
         {{a, "out2/rel.pdf"}, {b, ""}},
         false,
         a,
         {"C:\\docs\\b.pdf"},
         "C:\\docs\\b.pdf",
         notFull},
        {"a path relative to a drive's current folder",
         {{a, "C:rel.pdf"}, {b, ""}},
         false,
         a,
         {"C:\\docs\\b.pdf"},
         "C:\\docs\\b.pdf",
         notFull},
        {"merge to a relative path", {{a, "rel.pdf"}, {b, ""}}, true, a, {}, "", notFull},
        // a.doc's PDF would be replaced by b's, under any name of that file.
        {"the PDF of an earlier document",
         {{b, "C:\\out\\b.pdf"}, {a, "C:\\OUT\\B.pdf"}},
         false,
         a,
         {"b"},
         "C:\\out\\b.pdf",
         unusable},
        {"the PDF of an earlier document, with the other slash",
         {{b, "C:\\out\\b.pdf"}, {a, "C:/out/b.pdf"}},
         false,
         a,
         {"b"},
         "C:\\out\\b.pdf",
         unusable},
        {"the PDF of an earlier document, as a host path",
         {{b, hostB}, {a, "C:\\out\\b.pdf"}},
         false,
         a,
         {"b"},
         "C:\\out\\b.pdf",
         unusable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seen.clear();
        jobs.clear();
        win::DeleteFile("C:\\out\\b.pdf");
        pdfOfJob = {{"Word", c.made}};
        converter->ClearListOfFile();
        for (const auto& [src, dst] : c.files)
            converter->AddFile(src, dst);
        if (c.merged) {
            std::vector<std::string> sources;
            for (const auto& [src, dst] : c.files)
                sources.push_back(src);
            runMerged(sources, c.files[0].second);
        } else {
            runSingle();
        }
        EXPECT_EQ(jobValues("Output File"), c.outputFiles);
        EXPECT_EQ(converter->ErrType(), zintor::InvalidFormat);
        // A merged case's text names b, not the refused first source.
        EXPECT_EQ(converter->ErrLibelle(), c.text.first + (c.merged ? b : c.failed) + c.text.second);
        // Picks the pair whose source was refused: index 0 when it is the first file, else 1.
        const auto& [src, given] = c.files[c.failed == c.files[0].first ? 0 : 1];
        // Only the line-break case has an empty destination, which the batch derives as
        // C:\docs\two\nlines.pdf.
        const std::string dst = given.empty() ? "C:\\docs\\two\nlines.pdf" : given;
        EXPECT_NE(std::find(seen.begin(), seen.end(), end(src, dst, false)), seen.end());
        EXPECT_EQ(seen.back(), "BatchTerminated");
        EXPECT_EQ(settingsKey("Output File"), "earlier");
    }
}

// The PDF at the merged destination is an earlier batch's until a job of this one has made it.
TEST_F(ABatch, AppendsToTheMergedPdfOnlyOnceAJobOfItsOwnHasMadeIt) {
    const auto unopened = document("a.doc");
    // A presentation, whose job the fake product makes no PDF of.
    const auto unmade = document("a.ppt");
    const auto second = document("b.doc");
    const auto third = document("c.doc");
    const std::string merged = "C:\\out\\all.pdf";
    failingOpens = {unopened};
    pdfOfJob = {{"Word", merged}};
    struct Case {
        std::string first;
        Seen combine; // of the jobs printed
    };
    // An unopened first document gives no job, so the second starts the PDF (0, 1). A printed
    // first document without a PDF gives three jobs, and the second still starts anew (0, 0, 1).
    for (const Case& c : {Case{unopened, {"0", "1"}}, Case{unmade, {"0", "0", "1"}}}) {
        SCOPED_TRACE(c.first);
        jobs.clear();
        seen.clear();
        win::WriteWholeFile(merged, "%PDF of an earlier batch");
        runMerged({c.first, second, third}, merged);
        EXPECT_EQ(jobValues("Combine Documents"), c.combine);
        // Events 3 and 4 are the first document's failed end and its converted event.
        EXPECT_EQ(Seen(seen.begin() + 3, seen.begin() + 5),
                  (Seen{end(c.first, merged, false), converted(c.first, merged)}));
    }
}

TEST_F(ABatch, PutsBackTheSettingsOfABatchThatDiedBeforeItReadsOrBacksThemUp) {
    // The settings file as a dead batch would have left it, with the user's own copy in the
    // backup.
    const std::string batchState = "[Parameters]\r\nOutput File=C:\\docs\\x.pdf\r\n";
    const std::string backup = "C:\\Program Files\\zintor\\res\\zintor.qld";
    {
        SCOPED_TRACE("while another server's batch runs");
        win::WriteWholeFile(backup, kOriginalSettings);
        win::WriteWholeFile(kSettingsPath, batchState);
        registry->SetValue(hkcu(), zintor::kServerKey, 1, "Lock", "TRUE");
        // Holding the machine lock makes the old state look like another server's live batch, so
        // the new converter leaves it alone.
        zintor::MachineBatchLock live;
        ASSERT_TRUE(live.TryAcquire());
        auto another = std::make_shared<cZintorConverter>();
        EXPECT_EQ(win::ReadWholeFile(kSettingsPath), batchState);
        EXPECT_EQ(value("Lock"), "TRUE");
    }
    // The restore is checked at creation of a new converter, and at the batch of one made before
    // the file was changed.
    for (const bool atCreation : {true, false}) {
        SCOPED_TRACE(atCreation ? "at creation" : "at the batch");
        win::WriteWholeFile(backup, kOriginalSettings);
        win::WriteWholeFile(kSettingsPath, batchState);
        registry->SetValue(hkcu(), zintor::kServerKey, 1, "Lock", "TRUE");
        if (atCreation) {
            converter = std::make_shared<cZintorConverter>();
            converter->SetFilePause([] {});
            EXPECT_EQ(win::ReadWholeFile(kSettingsPath), kOriginalSettings);
            EXPECT_EQ(value("Lock"), "FALSE");
        } else {
            converter->AddFile(document("a.doc"));
            runSingle();
            EXPECT_EQ(win::ReadWholeFile(backup), kOriginalSettings);
            // Both the backup and the settings file end up holding the user's original content.
            EXPECT_EQ(win::ReadWholeFile(kSettingsPath), kOriginalSettings);
        }
    }
}

// Another server holds the machine lock when the batch starts. It is released, outlasts a
// 0.5-second bound, or the client cancels while the batch waits.
TEST_F(ABatch, WaitsForTheBatchOfAnotherServerOfTheMachineWithinItsBound) {
    const auto a = document("a.doc");
    const std::string backup = "C:\\Program Files\\zintor\\res\\zintor.qld";
    converter->SetErrGestion(zintor::AppMsgBox);
    struct Case {
        const char* what;
        const char* bound;
        std::function<void(zintor::MachineBatchLock&)> onceStarted;
        bool converted;
        zintor::ZintorConverterError type;
    };
    const Case cases[] = {
        {"the other batch ends", "60", [](zintor::MachineBatchLock& other) { other.Release(); },
         true, zintor::NoError},
        {"the other batch outlasts the bound", "0.5", nullptr, false, zintor::DllLocked},
        {"the client cancels", "60", [this](zintor::MachineBatchLock&) { converter->Cancel(); },
         false, zintor::NoError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seen.clear();
        jobs.clear();
        win::DeleteFile(backup);
        win::DeleteFile("C:\\docs\\a.pdf");
        pdfOfJob = {{"Word", "C:\\docs\\a.pdf"}};
        registry->SetValue(hkcu(), zintor::kServerKey, 1, "BatchWaitTimeout", c.bound);
        zintor::MachineBatchLock other;
        ASSERT_TRUE(other.TryAcquire());
        // Once the batch has started and waits, nothing of it has touched the settings file.
        bool waited = false;
        // Every 20 ms, once only BatchStarted has been seen, it records whether the batch is
        // waiting untouched (no backup and no job yet), then runs the case's action once.
        const win::UINT_PTR look = win::SetTimer(20, [&](win::UINT_PTR) {
            if (seen != Seen{"BatchStarted"} || waited)
                return;
            waited = !win::ReadWholeFile(backup) && jobs.empty();
            if (c.onceStarted)
                c.onceStarted(other);
        });
        bool heldWhilePrinting = false;
        // While a job prints, this batch itself holds the machine lock, so a new lock cannot be
        // taken.
        atPrintOut = [&] { heldWhilePrinting = !zintor::MachineBatchLock().TryAcquire(); };
        converter->ClearListOfFile();
        converter->AddFile(a);
        runSingle();
        win::KillTimer(look);

        EXPECT_TRUE(waited);
        EXPECT_EQ(seen.back(), "BatchTerminated");
        EXPECT_EQ(converter->ErrType(), c.type);
        // Neither waiting nor cancelling sets an error number.
        EXPECT_EQ(converter->ErrNumber(), 0);
        if (c.converted) {
            EXPECT_NE(std::find(seen.begin(), seen.end(), end(a, "C:\\docs\\a.pdf", true)),
                      seen.end());
            EXPECT_TRUE(heldWhilePrinting);
        } else {
            EXPECT_EQ(seen, (Seen{"BatchStarted", "BatchTerminated"}));
            EXPECT_TRUE(jobs.empty());
            EXPECT_EQ(win::ReadWholeFile(kSettingsPath), kOriginalSettings);
        }
        if (c.type == zintor::DllLocked) {
            EXPECT_EQ(converter->ErrLibelle(), "The ZINTOR printer stayed busy with the batch of "
                                               "another conversion server : command canceled");
        }
        other.Release();
        // With the other lock released, the machine lock is free again, so the batch released its
        // own.
        EXPECT_TRUE(zintor::MachineBatchLock().TryAcquire());
    }
}

// The INI-file component disappears while the first job prints. The batch still ends with its lock
// cleared, starts b at most once and quits Word only.
TEST_F(ABatch, EndsCleanlyWhenAComponentFailsUnderIt) {
    const auto a = document("a.doc");
    const auto b = document("b.doc");
    converter->SetErrGestion(zintor::AppMsgBox);
    // The INI-file component goes away while the first job prints.
    atPrintOut = [this] {
        // This state file is what makes the component count as missing on the test machine.
        std::ofstream(win::machine::stateFile("missing-components")) << "zqIniFile\n";
    };
    converter->AddFile(a);
    converter->AddFile(b);
    runSingle();
    EXPECT_EQ(seen.front(), "BatchStarted");
    EXPECT_EQ(seen.back(), "BatchTerminated");
    EXPECT_EQ(std::count(seen.begin(), seen.end(), begin(b, "C:\\docs\\b.pdf")), 1);
    EXPECT_EQ(converter->ErrType(), zintor::Unknown);
    EXPECT_EQ(value("Lock"), "FALSE");
    EXPECT_EQ(office.script.CallsTo("Quit"), (Seen{"Word.Quit(Integer(0))"}));
}

TEST(BatchProgress, RoundsHalvesToEvenAndNeverLeavesTheRange) {
    const std::vector<int> eight = {12, 25, 38, 50, 62, 75, 88, 100};
    for (std::size_t i = 1; i <= 8; ++i) {
        EXPECT_EQ(zintor::ProgressPercent(i, 8), eight[i - 1]) << i;
    }
    EXPECT_EQ(zintor::ProgressPercent(1, 3), 33);
    EXPECT_EQ(zintor::ProgressPercent(2, 3), 67);
    EXPECT_EQ(zintor::ProgressPercent(3, 3), 100);
    int previous = 0;
    for (std::size_t i = 1; i <= 400; ++i) {
        const int percent = zintor::ProgressPercent(i, 400);
        EXPECT_GE(percent, previous);
        previous = percent;
    }
    EXPECT_EQ(zintor::ProgressPercent(1, 400), 0);
    EXPECT_EQ(previous, 100);
    EXPECT_EQ(zintor::ProgressPercent(32767, 32767), 100);
    // A total of 0 gives 100.
    EXPECT_EQ(zintor::ProgressPercent(1, 0), 100); // a list emptied under the batch
}

} // namespace
