// The Office stand-ins' faults where they live, on the whole chain (see ChainTesting.h): CSV
// read as Excel reads it, documents that cannot be opened reported as their applications
// report them, a LibreOffice that stops answering mid-document, and a server killed while it
// waits for one.

#include "ChainTesting.h"
#include "files/Files.h"
#include "interface/ZintorLib.h"
#include "msgloop/MessageLoop.h"
#include "registry/Registry.h"
#include "testsupport/MessagePump.h"
#include "testsupport/ReadAll.h"

#include <chrono>
#include <csignal>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace win::automation;
namespace members = zintor::members;
using namespace std::chrono_literals;
using namespace zintor::chain;

namespace {

constexpr const char* kInternational = "Control Panel\\International";

std::string fixture(const std::string& name) {
    return zq::test::readAll(fs::path(ZQ_OFFICE_FIXTURES) / name);
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string letter(const std::string& words) {
    return "{\\rtf1\\ansi " + words + "\\par}";
}

struct OfficeChain : TheRealChain {
    // The error state when a document first failed: "ErrType ErrNumber ErrLibelle".
    std::map<std::string, std::string> failures;

    void SetUp() override {
        TheRealChain::SetUp();
        Put(converter, members::ErrGestion, zintor::AppMsgBox);
        atEnd = [this](const std::string& src, bool ok) {
            if (!ok && !failures.count(src)) {
                failures[src] = std::to_string(Get(converter, members::ErrType).toLong()) + " " +
                                std::to_string(Get(converter, members::ErrNumber).toLong()) + " " +
                                Get(converter, members::ErrLibelle).toString();
            }
        };
    }
    void convert(const std::vector<std::string>& files) {
        terminated = false;
        ended.clear();
        failures.clear();
        Call(converter, members::ClearListOfFile);
        for (const auto& file : files) {
            Call(converter, members::AddFile, {file});
        }
        Call(converter, members::StartBatch);
        runBatch();
    }
};

// Excel reads a CSV file with the user's list separator: a comma in English, a semicolon
// where the decimal separator is a comma; empty rows stay rows.
TEST_F(OfficeChain, ConvertsCsvFilesAsExcelReadsThemForTheUsersLocale) {
    const std::string comma =
        document("prices.csv", "Item,Price,Qty\r\nApple,1.5,3\r\nPear,2.25,4\r\n");
    const std::string rows =
        document("rows.csv", "\r\nName,Qty\r\n\r\n\r\nPen,3\r\n\r\nInk,12\r\n");
    const std::string semicolon =
        document("prix.csv", "Article;Prix;Qt\xe9\r\nPomme;1,50;3\r\nPoire;2,25;4\r\n");

    win::registry::writeString(win::HKEY_CURRENT_USER, kInternational, "Locale", "00000409");
    ASSERT_NO_FATAL_FAILURE(convert({comma, rows}));
    win::registry::writeString(win::HKEY_CURRENT_USER, kInternational, "Locale", "0000040C");
    const std::vector<std::string> english = ended;
    ASSERT_NO_FATAL_FAILURE(convert({semicolon}));

    EXPECT_EQ(english, (std::vector<std::string>{comma + " > C:\\docs\\prices.pdf ok",
                                                 rows + " > C:\\docs\\rows.pdf ok"}))
        << Get(converter, members::ErrLibelle).toString();
    EXPECT_EQ(ended, (std::vector<std::string>{semicolon + " > C:\\docs\\prix.pdf ok"}))
        << Get(converter, members::ErrLibelle).toString();
    const std::string prices = textOf("C:\\docs\\prices.pdf");
    EXPECT_TRUE(has(prices, "Apple") && has(prices, "2.25") && !has(prices, "Apple,")) << prices;
    const std::string pens = textOf("C:\\docs\\rows.pdf");
    EXPECT_TRUE(has(pens, "Pen") && has(pens, "Ink") && !has(pens, "Pen,")) << pens;
    const std::string prix = textOf("C:\\docs\\prix.pdf");
    // Split into cells, the decimal commas read as numbers, the Windows-1252 text as such.
    EXPECT_TRUE(has(prix, "Pomme") && has(prix, "Qt\xc3\xa9") && !has(prix, "Pomme;") &&
                !has(prix, "1,50"))
        << prix;
    EXPECT_EQ(pageCount("C:\\docs\\prix.pdf"), 1);
}

// Each failure ends that document alone, with the kind of error its application gives:
// Word's numbers for a file gone or held (FileNotFound), its text for a protected or
// damaged one; Excel's and PowerPoint's texts for a protected workbook, a damaged presentation.
TEST_F(OfficeChain, ReportsDocumentsThatCannotBeOpenedAndGoesOn) {
    const std::string missing = document("missing.rtf", letter("Gone before it was opened"));
    const std::string held = document("held.rtf", letter("Held by another program"));
    const std::string locked = document("locked.doc", fixture("protected.doc"));
    const std::string intact = fixture("letter.doc");
    const std::string cut = document("cut.doc", intact.substr(0, intact.size() / 2));
    const std::string book = document("book.xls", fixture("protected.xls"));
    const std::string slides = document("slides.ppt", intact.substr(0, intact.size() / 2));
    const std::string good = document("good.doc", intact);
    win::FileHold hold(held);
    ASSERT_TRUE(hold.held());
    atBegin = [&](const std::string& src) {
        if (src == missing) {
            fs::remove(host(missing));
        }
    };
    ASSERT_NO_FATAL_FAILURE(convert({missing, held, locked, cut, book, slides, good}));

    EXPECT_EQ(failures[missing], "3 5174 Can't open " + missing + " : convertion stopped");
    EXPECT_TRUE(has(failures[held], "3 4605 ")) << failures[held];
    EXPECT_TRUE(has(failures[locked], "6 5408 ") && has(failures[locked], "password"))
        << failures[locked];
    EXPECT_TRUE(has(failures[cut], "6 5792 ") && has(failures[cut], "damaged")) << failures[cut];
    EXPECT_TRUE(has(failures[book], "6 1004 ") && has(failures[book], "protected"))
        << failures[book];
    EXPECT_TRUE(has(failures[slides], "6 ") && has(failures[slides], "damaged"))
        << failures[slides];
    EXPECT_FALSE(failures.count(good)) << failures[good];
    EXPECT_TRUE(has(textOf("C:\\docs\\good.pdf"), "binary word processing format"));
    for (const auto* name : {"missing", "held", "locked", "cut"}) {
        EXPECT_FALSE(fs::exists(host(std::string("C:\\docs\\") + name + ".pdf"))) << name;
    }
}

// LibreOffice stopped in the middle of a batch: the document it was given fails once the
// stand-in's bound has passed, the stopped office is gone, the next document converts.
TEST_F(OfficeChain, EndsALibreOfficeThatStopsAnsweringAndGoesOnWithAFreshOne) {
    // A bound shorter than LibreOffice's start on a busy machine: the start has its own.
    win::registry::writeDword(win::HKEY_CURRENT_USER, kServerKey, "OfficeCallTimeout", 5);
    const std::string first = document("first.rtf", letter("First letter"));
    const std::string second = document("second.rtf", letter("Second letter"));
    const std::string third = document("third.rtf", letter("Third letter"));
    std::vector<pid_t> stopped;
    std::chrono::steady_clock::time_point stoppedAt, failedAt;
    atBegin = [&](const std::string& src) {
        if (src == second) {
            stopped = processesNamed("soffice.bin");
            for (const pid_t pid : stopped) {
                kill(pid, SIGSTOP);
            }
            stoppedAt = std::chrono::steady_clock::now();
        }
    };
    const auto recordFailure = atEnd;
    atEnd = [&](const std::string& src, bool ok) {
        if (src == second && !ok && !failures.count(src))
            failedAt = std::chrono::steady_clock::now();
        recordFailure(src, ok);
    };
    ASSERT_NO_FATAL_FAILURE(convert({first, second, third}));
    win::registry::writeDword(win::HKEY_CURRENT_USER, kServerKey, "OfficeCallTimeout", 0);

    ASSERT_FALSE(stopped.empty()) << "no LibreOffice ran when the second document began";
    EXPECT_EQ(ended, (std::vector<std::string>{first + " > C:\\docs\\first.pdf ok",
                                               second + " > C:\\docs\\second.pdf failed",
                                               second + " > C:\\docs\\second.pdf failed",
                                               third + " > C:\\docs\\third.pdf ok"}));
    EXPECT_TRUE(has(failures[second], "6 -2147023436 ") &&
                has(failures[second], "did not answer within 5 s"))
        << failures[second];
    // The stand-in's bound answered, well before the server's own (5 + 60 + 30 s).
    EXPECT_LT(failedAt - stoppedAt, 60s);
    EXPECT_TRUE(has(textOf("C:\\docs\\third.pdf"), "Third letter"));
    for (const pid_t pid : stopped) {
        EXPECT_TRUE(zq::test::pumpUntil([pid] { return gone(pid); }, 60s))
            << "the stopped office " << pid << " is still there";
    }
}

// A server killed while its Office stand-in waits on a LibreOffice that hangs leaves neither
// the stand-in nor LibreOffice behind. (The test kills the server the whole executable
// shares; CTest runs each test in an executable of its own.)
TEST_F(OfficeChain, LeavesNothingOfTheOfficesWhenTheServerIsKilledMidDocument) {
    const std::string first = document("one.rtf", letter("One"));
    const std::string second = document("two.rtf", letter("Two"));
    bool stopped = false;
    atBegin = [&](const std::string& src) {
        if (src == second) {
            for (const pid_t pid : processesNamed("soffice.bin")) {
                kill(pid, SIGSTOP);
            }
            stopped = true;
        }
    };
    Call(converter, members::AddFile, {first});
    Call(converter, members::AddFile, {second});
    Call(converter, members::StartBatch);
    ASSERT_TRUE(zq::test::pumpUntil([&] { return stopped; }, 60s))
        << "the second document was never begun";
    // Most likely the server has asked Word to open the document by now and the stand-in
    // waits; either way nothing of the offices may outlive it.
    serveFor(2s);
    const auto servers = processesNamed("ZintorLib");
    ASSERT_FALSE(servers.empty());
    for (const pid_t pid : servers) {
        kill(pid, SIGKILL);
    }
    const auto left = [&] {
        std::vector<pid_t> pids;
        for (const char* name : {"bin/zq-office", "soffice.bin", "ZintorLib"})
            for (const pid_t pid : processesNamed(name))
                pids.push_back(pid);
        return pids;
    };
    zq::test::pumpUntil([&] { return left().empty(); }, 60s);
    for (const char* name : {"bin/zq-office", "soffice.bin", "ZintorLib"}) {
        for (const pid_t pid : processesNamed(name)) {
            ADD_FAILURE() << name << " " << pid << " outlived its client by a minute";
            kill(pid, SIGKILL);
        }
    }
    forgetServer();
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new RealChain);
    return RUN_ALL_TESTS();
}
