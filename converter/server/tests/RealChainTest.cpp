// The whole chain across processes, nothing played by a fake: a client creates cZintorConverter
// by name on a private bus, the bus starts ZintorLib, which creates Word, Excel and PowerPoint
// by name (zq-office, started by the bus, on headless LibreOffice); they print to the printer
// "ZINTOR" installed as the setup program installs it, and the spooler, the port monitor,
// Ghostscript and the end-process program make the PDFs and end the server's waits.

#include "ChainTesting.h"
#include "interface/ZintorLib.h"
#include "office/testing/SampleDocuments.h"
#include "registry/Registry.h"
#include "spooler/PrintQueue.h"
#include "testsupport/MessagePump.h"
#include "testsupport/ReadAll.h"

#include <QProcess>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace win::automation;
namespace members = zintor::members;
using namespace std::chrono_literals;
using namespace zintor::chain;
using zq::test::readAll;

namespace {

constexpr const char* kLetter = "{\\rtf1\\ansi Dear reader, this letter crossed the chain.\\par}";

// Two sheets with content: each becomes a page of the workbook's PDF.
const std::string kWorkbook =
    zq::office::test::FlatSpreadsheet({{"Sales", "Revenue", 42}, {"Costs", "Expenses", 7}});

const std::string kPresentation = zq::office::test::FlatPresentation("Quarterly slide");

TEST_F(TheRealChain, MakesOnePdfPerDocumentOnEachOfficeRoute) {
    const std::string letter = document("letter.rtf", kLetter);
    const std::string book = document("book.xls", kWorkbook);
    const std::string slides = document("slides.ppt", kPresentation);
    const std::string settingsBefore = readAll(RealChain::settingsFile());
    ASSERT_FALSE(settingsBefore.empty());
    Call(converter, members::AddFile, {letter});
    Call(converter, members::AddFile, {book});
    Call(converter, members::AddFile, {slides});
    Call(converter, members::StartBatch);
    ASSERT_NO_FATAL_FAILURE(runBatch());

    EXPECT_EQ(ended, (std::vector<std::string>{letter + " > C:\\docs\\letter.pdf ok",
                                               book + " > C:\\docs\\book.pdf ok",
                                               slides + " > C:\\docs\\slides.pdf ok"}))
        << Get(converter, members::ErrLibelle).toString();
    EXPECT_EQ(Get(converter, members::ErrType).toLong(), zintor::NoError);
    EXPECT_EQ(pageCount("C:\\docs\\letter.pdf"), 1);
    EXPECT_NE(textOf("C:\\docs\\letter.pdf").find("Dear reader"), std::string::npos);
    EXPECT_EQ(pageCount("C:\\docs\\book.pdf"), 2);
    const std::string sheets = textOf("C:\\docs\\book.pdf");
    EXPECT_NE(sheets.find("Revenue"), std::string::npos) << sheets;
    EXPECT_NE(sheets.find("Expenses"), std::string::npos) << sheets;
    EXPECT_EQ(pageCount("C:\\docs\\slides.pdf"), 1);
    EXPECT_NE(textOf("C:\\docs\\slides.pdf").find("Quarterly slide"), std::string::npos);
    EXPECT_EQ(readAll(RealChain::settingsFile()), settingsBefore);
}

TEST_F(TheRealChain, MergesADocumentAndAWorkbookIntoOnePdf) {
    const std::string letter = document("first.rtf", kLetter);
    const std::string book = document("second.xls", kWorkbook);
    const std::string settingsBefore = readAll(RealChain::settingsFile());
    Call(converter, members::ConvertListOfFile,
         {Collection::fromStrings(std::vector<std::string>{letter, book})});
    ASSERT_NO_FATAL_FAILURE(runBatch());

    const std::string merged = "C:\\docs\\first.pdf";
    EXPECT_EQ(ended, (std::vector<std::string>{letter + " > " + merged + " ok",
                                               book + " > " + merged + " ok"}))
        << Get(converter, members::ErrLibelle).toString();
    EXPECT_EQ(Get(converter, members::ErrType).toLong(), zintor::NoError);
    EXPECT_EQ(pageCount(merged), 3);
    const std::string text = textOf(merged);
    EXPECT_NE(text.find("Dear reader"), std::string::npos) << text;
    EXPECT_NE(text.find("Expenses"), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(host("C:\\docs\\second.pdf")));
    EXPECT_EQ(readAll(RealChain::settingsFile()), settingsBefore);
}

TEST_F(TheRealChain, GivesUpAStoppedOfficeWithinItsBoundAndConvertsTheRest) {
    // The Office stand-in answers within 15 s, or 60 s more when the call starts its
    // LibreOffice; the server waits 30 s more for it.
    constexpr auto kBound = 105s;
    win::registry::writeDword(win::HKEY_CURRENT_USER, kServerKey, "OfficeCallTimeout", 15);
    const std::string a = document("a.rtf", kLetter);
    const std::string b = document("b.rtf", kLetter);
    const std::string c = document("c.rtf", kLetter);
    const std::string settingsBefore = readAll(RealChain::settingsFile());
    Put(converter, members::ErrGestion, zintor::AppMsgBox);
    pid_t stopped = 0;
    std::chrono::steady_clock::time_point stoppedAt, failedAt;
    std::string failure;
    atBegin = [&](const std::string& src) {
        const auto office = officeProcesses();
        if (src == b && office.size() == 1) {
            stopped = office.front();
            stoppedAt = std::chrono::steady_clock::now();
            kill(stopped, SIGSTOP); // in the middle of the batch: b's calls get no answer
        }
    };
    std::string others; // what failed besides b, and why
    atEnd = [&](const std::string& src, bool ok) {
        if (src == b && !ok && failure.empty()) {
            failedAt = std::chrono::steady_clock::now();
            failure = Get(converter, members::ErrLibelle).toString();
        } else if (src != b && !ok) {
            others += src + ": " + Get(converter, members::ErrLibelle).toString() + "\n";
        }
    };
    for (const auto& src : {a, b, c})
        Call(converter, members::AddFile, {src});
    Call(converter, members::StartBatch);
    ASSERT_NO_FATAL_FAILURE(runBatch());
    win::registry::writeDword(win::HKEY_CURRENT_USER, kServerKey, "OfficeCallTimeout", 0);

    ASSERT_NE(stopped, 0) << "no Office stand-in to stop";
    EXPECT_LT(failedAt - stoppedAt, kBound + 30s);
    EXPECT_EQ(failure, "Error n\xC2\xB0-2147417825 : The server did not answer within 105 seconds; "
                       "its process was ended");
    EXPECT_EQ(ended.front(), a + " > C:\\docs\\a.pdf ok");
    EXPECT_EQ(ended.back(), c + " > C:\\docs\\c.pdf ok") << others;
    EXPECT_EQ(std::count(ended.begin(), ended.end(), b + " > C:\\docs\\b.pdf ok"), 0);
    EXPECT_NE(textOf("C:\\docs\\c.pdf").find("Dear reader"), std::string::npos);
    EXPECT_TRUE(gone(stopped));
    EXPECT_EQ(readAll(RealChain::settingsFile()), settingsBefore);
}

TEST_F(TheRealChain, LeavesNothingRunningAndPutsTheSettingsBackAfterTheServerIsKilled) {
    const std::string a = document("a.rtf", kLetter);
    const std::string b = document("b.rtf", kLetter);
    const std::string settingsBefore = readAll(RealChain::settingsFile());
    // As after the setup program has ended: the road starts the spooler's process itself.
    ASSERT_TRUE(win::spooler::EndSpoolerProcess(30s));
    const pid_t server = serverProcess(converter);
    ASSERT_GT(server, 0);
    bool killed = false;
    atBegin = [&](const std::string& src) {
        if (src == b) {
            kill(server, SIGKILL);
            killed = true;
        }
    };
    Call(converter, members::AddFile, {a});
    Call(converter, members::AddFile, {b});
    Call(converter, members::StartBatch);
    ASSERT_TRUE(zq::test::pumpUntil([&] { return killed; }, 120s));
    forgetServer();
    // What the road runs ends with the server, once the spooler and the stand-in notice.
    zq::test::pumpUntil([&] { return roadProcesses().empty(); }, 60s);
    EXPECT_EQ(roadProcesses(), std::vector<std::string>{});
    ASSERT_NE(readAll(RealChain::settingsFile()), settingsBefore)
        << "the batch had not changed the file";

    // The next server finds the lock of a batch that died and puts the user's file back.
    converter = CreateObject("ZintorLib.cZintorConverter");
    EXPECT_EQ(readAll(RealChain::settingsFile()), settingsBefore);
    std::string lock;
    win::registry::readString(win::HKEY_CURRENT_USER, kServerKey, "Lock", &lock);
    EXPECT_EQ(lock, "FALSE");
}

TEST_F(TheRealChain, EndsItsBatchAsOnCancelWhenTheServerIsTerminated) {
    const std::string a = document("a.rtf", kLetter);
    const std::string b = document("b.rtf", kLetter);
    const std::string settingsBefore = readAll(RealChain::settingsFile());
    const pid_t server = serverProcess(converter);
    ASSERT_GT(server, 0);
    atBegin = [&](const std::string& src) {
        if (src == a)
            kill(server, SIGTERM);
    };
    Call(converter, members::AddFile, {a});
    Call(converter, members::AddFile, {b});
    Call(converter, members::StartBatch);
    ASSERT_NO_FATAL_FAILURE(runBatch());
    forgetServer();
    EXPECT_EQ(ended, std::vector<std::string>{a + " > C:\\docs\\a.pdf ok"});
    EXPECT_EQ(readAll(RealChain::settingsFile()), settingsBefore);
    EXPECT_TRUE(zq::test::pumpUntil([&] { return gone(server); }, 60s));
}

// A client whose sink never answers (a message box nobody closes, a stopped process) keeps no
// terminated server: the event call is given up, the batch ends as on Cancel (the current
// file converts, the settings file is put back) and the server ends.
TEST_F(TheRealChain, EndsOnSigtermThoughTheClientsSinkDoesNotAnswer) {
    const std::string a = document("a.rtf", kLetter);
    const std::string b = document("b.rtf", kLetter);
    const std::string settingsBefore = readAll(RealChain::settingsFile());
    const pid_t server = serverProcess(converter);
    ASSERT_GT(server, 0);
    int begun = 0;
    atBegin = [&](const std::string&) {
        ++begun;
        kill(server, SIGTERM);
        zq::test::pumpUntil([&] { return gone(server); }, 120s);
    };
    Call(converter, members::AddFile, {a});
    Call(converter, members::AddFile, {b});
    Call(converter, members::StartBatch);
    EXPECT_TRUE(zq::test::pumpUntil([&] { return gone(server); }, 120s)) << "server still running";
    forgetServer();
    EXPECT_EQ(begun, 1);
    EXPECT_TRUE(ended.empty());
    EXPECT_NE(textOf("C:\\docs\\a.pdf").find("Dear reader"), std::string::npos);
    EXPECT_FALSE(fs::exists(host("C:\\docs\\b.pdf")));
    EXPECT_EQ(readAll(RealChain::settingsFile()), settingsBefore);
}

// zq-demo watches its server's name on the bus: a server that dies in the middle of the batch
// ends the demo with a clear text, not after the whole wait for the batch.
TEST_F(TheRealChain, EndsTheDemoClientWhenItsServerDiesInTheMiddleOfTheBatch) {
    const std::string a = document("a.rtf", kLetter);
    const pid_t server = serverProcess(converter);
    ASSERT_GT(server, 0);
    QProcess demo;
    demo.setProcessChannelMode(QProcess::MergedChannels);
    demo.start(ZQ_DEMO_CLIENT, {QString::fromStdString(a)});
    ASSERT_TRUE(demo.waitForStarted(30000));
    // The batch has reached the Word route once an Office stand-in runs.
    ASSERT_TRUE(zq::test::pumpUntil([] { return !officeProcesses().empty(); }, 120s));
    kill(server, SIGKILL);
    forgetServer();
    const bool ended =
        zq::test::pumpUntil([&] { return demo.state() == QProcess::NotRunning; }, 60s);
    const std::string output = demo.readAll().toStdString();
    if (!ended) {
        demo.kill();
        demo.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << output;
    EXPECT_EQ(demo.exitCode(), 2) << output;
    EXPECT_NE(output.find("The conversion server has ended before its batch did"),
              std::string::npos)
        << output;
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new RealChain);
    return RUN_ALL_TESTS();
}
