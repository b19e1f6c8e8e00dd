#include "OfficeFixture.h"
#include "files/Files.h"
#include "office/WordApplication.h"
#include "office/testing/SampleDocuments.h"

#include <optional>

namespace zq::office::test {
namespace {

using namespace win::automation;

constexpr win::HRESULT kFileNotFound = static_cast<win::HRESULT>(0x800A1436u);
constexpr win::HRESULT kFileOccupied = static_cast<win::HRESULT>(0x800A11FDu);
constexpr win::HRESULT kBadPassword = static_cast<win::HRESULT>(0x800A1520u);
constexpr win::HRESULT kFileCorrupted = static_cast<win::HRESULT>(0x800A16A0u);
constexpr win::HRESULT kNoDocument = static_cast<win::HRESULT>(0x800A1098u);

using WordTest = OfficeFixture;

// The calls the conversion server makes, with its arguments.
void open(const DispatchPtr& word, const std::string& file) {
    Call(Get(word, "Documents").toObject(), "Open",
         {Named("fileName", file), Named("ConfirmConversions", false), Named("ReadOnly", true),
          Named("AddToRecentFiles", false), Named("PasswordDocument", ""),
          Named("PasswordTemplate", ""), Named("Revert", false), Named("WritePasswordDocument", ""),
          Named("WritePasswordTemplate", ""), Named("Format", std::int16_t{0})});
}

void printOut(const DispatchPtr& word, const std::optional<std::string>& file) {
    if (!file) {
        Call(word, "PrintOut", {Named("Background", false)});
        return;
    }
    Call(word, "PrintOut",
         {Named("fileName", *file), Named("Range", std::int16_t{0}), Named("Item", std::int16_t{0}),
          Named("Copies", std::int16_t{1}), Named("Pages", ""), Named("PageType", std::int16_t{0}),
          Named("collate", false), Named("Background", false), Named("printtofile", false)});
}

// One Word (one office process) for the whole road: its start takes a second.
TEST_F(WordTest, OpensPrintsToTheActivePrinterAndQuits) {
    const std::string letter = writeFile("letter.rtf", "{\\rtf1\\ansi Dear reader\\par}");
    DispatchPtr word = CreateWordApplication();
    Put(word, "Visible", false);

    open(word, letter);
    const DispatchPtr documents = Get(word, "Documents").toObject();
    EXPECT_EQ(Get(documents, "Count").toLong(), 1);
    Put(Get(documents, "Application").toObject(), "ActivePrinter", "ZINTOR");
    EXPECT_EQ(Get(word, "ActivePrinter").toString(), "ZINTOR");
    printOut(word, letter);
    const std::string jobs = printedJobs();
    EXPECT_EQ(jobs.rfind("ZINTOR|ZINTORPORT|letter.rtf|", 0), 0u) << jobs.substr(0, 80);
    EXPECT_NE(jobs.find("|%PDF-"), std::string::npos);

    Call(documents, "Close", {std::int16_t{0}});
    EXPECT_EQ(Get(documents, "Count").toLong(), 0);
    ExpectFailure([&] { printOut(word, std::nullopt); }, kNoDocument);
    // As Word's own PrintOut, the file named is opened for the job.
    printOut(word, letter);
    EXPECT_NE(lastPrintedText().find("Dear reader"), std::string::npos);

    Call(word, "Quit", {std::int16_t{0}});
    EXPECT_FALSE(officeRunningUnder(machine_.path()));
    ExpectFailure([&] { Put(word, "Visible", false); }, win::RPC_E_SERVER_UNAVAILABLE_HR);
}

// The route goes on to PrintOut after a failed Open; PrintOut of that file fails the same
// way, so the route classifies the document by Word's number, not as "no document open".
TEST_F(WordTest, FailsAtTheOpenAsWordDoesAndPrintOutOfThatFileFailsAlike) {
    const std::string held = writeFile("held.rtf", "{\\rtf1\\ansi Held\\par}");
    win::FileHold hold(held);
    ASSERT_TRUE(hold.held());
    const struct {
        std::string file;
        win::HRESULT code;
        std::string says;
    } cases[] = {
        {writeFile("gone.rtf", "") + ".missing", kFileNotFound, "could not be found"},
        {held, kFileOccupied, "in use"},
        {fixture("protected.doc"), kBadPassword, "password"},
        {fixture("letter.doc", true), kFileCorrupted, "damaged"},
        {writeFile("book.doc", FlatSpreadsheet({{"Sheet", "Total", 1}})), kFileCorrupted,
         "damaged"},
    };
    DispatchPtr word = CreateWordApplication();
    Put(word, "ActivePrinter", "ZINTOR");
    for (const auto& c : cases) {
        for (const auto& step : {std::function<void()>([&] { open(word, c.file); }),
                                 std::function<void()>([&] { printOut(word, c.file); })}) {
            try {
                step();
                ADD_FAILURE() << c.file << " did not fail";
            } catch (const win::ComError& e) {
                EXPECT_EQ(static_cast<std::uint32_t>(e.code()), static_cast<std::uint32_t>(c.code))
                    << c.file << ": " << e.description();
                EXPECT_NE(e.description().find(c.says), std::string::npos) << e.description();
            }
        }
        Call(Get(word, "Documents").toObject(), "Close", {std::int16_t{0}});
    }
    // The intact letter of the same old format prints.
    const std::string letter = fixture("letter.doc");
    open(word, letter);
    printOut(word, letter);
    EXPECT_NE(lastPrintedText().find("binary word processing format"), std::string::npos);
    Call(word, "Quit", {std::int16_t{0}});
}

// A path on no drive of the machine names no file, not even one of that very name in the
// current folder: Open and PrintOut fail as for a missing file, naming it.
TEST_F(WordTest, FindsNoDocumentOnADriveTheMachineDoesNotMap) {
    const std::string unmapped = "D:\\plan.rtf";
    const std::filesystem::path here = std::filesystem::path(writeFile("x", "")).parent_path();
    writeFile(unmapped, "{\\rtf1\\ansi Not this one\\par}");
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(here);
    DispatchPtr word = CreateWordApplication();
    Put(word, "ActivePrinter", "ZINTOR");
    for (const auto& step : {std::function<void()>([&] { open(word, unmapped); }),
                             std::function<void()>([&] { printOut(word, unmapped); })}) {
        try {
            step();
            ADD_FAILURE() << "no error";
        } catch (const win::ComError& e) {
            EXPECT_EQ(static_cast<std::uint32_t>(e.code()),
                      static_cast<std::uint32_t>(kFileNotFound));
            EXPECT_NE(e.description().find(unmapped), std::string::npos) << e.description();
        }
    }
    std::filesystem::current_path(before);
    Call(word, "Quit", {std::int16_t{0}});
}

// Plain text that is not UTF-8 is in the machine's code page, Windows-1252 here.
TEST_F(WordTest, ReadsPlainTextThatIsNotUtf8InTheMachineCodePage) {
    const std::string western = writeFile("western.txt", "Caf\xe9 cr\xe8me \x80 5\r\n");
    const std::string unicode = writeFile("unicode.txt", "Gr\xc3\xbc\xc3\x9f"
                                                         "e \xe2\x82\xac 7\n");
    DispatchPtr word = CreateWordApplication();
    Put(word, "ActivePrinter", "ZINTOR");
    for (const auto& [file, text] :
         {std::pair{western, std::string("Caf\xc3\xa9 cr\xc3\xa8me \xe2\x82\xac 5")},
          std::pair{unicode, std::string("Gr\xc3\xbc\xc3\x9f"
                                         "e \xe2\x82\xac 7")}}) {
        open(word, file);
        printOut(word, file);
        EXPECT_NE(lastPrintedText().find(text), std::string::npos) << file;
        Call(Get(word, "Documents").toObject(), "Close", {std::int16_t{0}});
    }
    Call(word, "Quit", {std::int16_t{0}});
}

// A saved web page prints as Word prints it: its text on pages, its scripts not run; one
// with a form too.
TEST_F(WordTest, PrintsWebPagesWithoutRunningTheirScripts) {
    std::string page = "<html><head><title>News</title><script>document.write('<p>written "
                       "by a script</p>');</script><style>pre { border-left: 5px solid #bbb; "
                       "padding: 2px 0 2px 15px; }</style></head><body><h1>Saved page</h1>"
                       "<noscript><p>Scripts are off</p></noscript>";
    for (int i = 0; i < 80; ++i)
        page += "<p>Story " + std::to_string(i) + " goes on.</p><pre>var x = 1;\nx++;</pre>";
    const std::string form = "<form action=\"http://www.example.com/\"><input type=\"checkbox\">"
                             "<input type=\"text\" autofocus></form>";
    DispatchPtr word = CreateWordApplication();
    Put(word, "ActivePrinter", "ZINTOR");
    for (const std::string& file : {writeFile("news.htm", page + "</body></html>"),
                                    writeFile("search.html", page + form + "</body></html>")}) {
        open(word, file);
        printOut(word, file);
        const std::string text = lastPrintedText();
        EXPECT_NE(text.find("Saved page"), std::string::npos) << file;
        EXPECT_NE(text.find("Story 79 goes on."), std::string::npos) << file;
        EXPECT_EQ(text.find("written by a script"), std::string::npos) << file;
        Call(Get(word, "Documents").toObject(), "Close", {std::int16_t{0}});
    }
    Call(word, "Quit", {std::int16_t{0}});
}

} // namespace
} // namespace zq::office::test
