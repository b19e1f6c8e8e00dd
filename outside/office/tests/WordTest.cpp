#include "OfficeFixture.h"
#include "files/Files.h"
#include "office/WordApplication.h"

namespace zq::office::test {
namespace {

using namespace win::automation;

constexpr win::HRESULT kFileNotFound = static_cast<win::HRESULT>(0x800A1436u);
constexpr win::HRESULT kFileOccupied = static_cast<win::HRESULT>(0x800A11FDu);

using WordTest = OfficeFixture;

void open(const DispatchPtr& word, const std::string& file) {
    Call(Get(word, "Documents").toObject(), "Open",
         {Named("fileName", file), Named("ConfirmConversions", false), Named("ReadOnly", true),
          Named("AddToRecentFiles", false), Named("PasswordDocument", ""),
          Named("PasswordTemplate", ""), Named("Revert", false), Named("WritePasswordDocument", ""),
          Named("WritePasswordTemplate", ""), Named("Format", std::int16_t{0})});
}

void printOut(const DispatchPtr& word, const std::string& file) {
    Call(word, "PrintOut",
         {Named("fileName", file), Named("Range", std::int16_t{0}), Named("Item", std::int16_t{0}),
          Named("Copies", std::int16_t{1}), Named("Pages", ""), Named("PageType", std::int16_t{0}),
          Named("collate", false), Named("Background", false), Named("printtofile", false)});
}

// One Word (one office process) for the whole road: its start takes seconds.
TEST_F(WordTest, OpensPrintsToTheActivePrinterAndQuits) {
    const std::string letter = writeFile("letter.rtf", "{\\rtf1\\ansi Dear reader\\par}");
    DispatchPtr word = CreateWordApplication();
    Put(word, "Visible", false);

    ExpectFailure([&] { open(word, writeFile("gone.rtf", "") + ".missing"); }, kFileNotFound);
    {
        win::FileHold hold(letter);
        ASSERT_TRUE(hold.held());
        ExpectFailure([&] { open(word, letter); }, kFileOccupied);
    }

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
    ExpectFailure([&] { printOut(word, letter); }, static_cast<win::HRESULT>(0x800A1098u));

    Call(word, "Quit", {std::int16_t{0}});
    EXPECT_FALSE(officeRunningUnder(machine_.path()));
    ExpectFailure([&] { Put(word, "Visible", false); }, win::RPC_E_SERVER_UNAVAILABLE_HR);
}

} // namespace
} // namespace zq::office::test
