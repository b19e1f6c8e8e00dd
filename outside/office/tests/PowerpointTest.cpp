#include "OfficeFixture.h"
#include "office/PowerpointApplication.h"
#include "office/testing/SampleDocuments.h"

namespace zq::office::test {
namespace {

using namespace win::automation;

using PowerpointTest = OfficeFixture;

// One slide with one line of text.
const std::string kPresentation = FlatPresentation("Slide one");

DispatchPtr open(const DispatchPtr& powerpoint, const std::string& file) {
    return Call(Get(powerpoint, "Presentations").toObject(), "Open",
                {Named("fileName", file), Named("ReadOnly", true),
                 Named("WithWindow", std::int16_t{0})})
        .toObject();
}

// One PowerPoint (one office process) for the whole road: its start takes seconds.
TEST_F(PowerpointTest, OpensPrintsClosesAndQuits) {
    const std::string slides = writeFile("slides.fodp", kPresentation);
    DispatchPtr powerpoint = CreatePowerpointApplication();

    ExpectFailure([&] { open(powerpoint, slides + ".missing"); },
                  static_cast<win::HRESULT>(0x800A1436u));
    try {
        open(powerpoint, fixture("letter.doc", true));
        ADD_FAILURE() << "a damaged file opened";
    } catch (const win::ComError& e) {
        EXPECT_EQ(e.code(), win::E_FAIL);
        EXPECT_NE(e.description().find("damaged"), std::string::npos) << e.description();
    }

    const DispatchPtr presentation = open(powerpoint, slides);
    const DispatchPtr options = Get(presentation, "PrintOptions").toObject();
    Put(options, "ActivePrinter", "ZINTOR");
    Put(options, "PrintInBackground", false);
    Call(presentation, "PrintOut");
    const std::string jobs = printedJobs();
    EXPECT_EQ(jobs.rfind("ZINTOR|ZINTORPORT|slides.fodp|", 0), 0u) << jobs.substr(0, 80);
    EXPECT_NE(jobs.find("|%PDF-"), std::string::npos);

    Call(presentation, "Close");
    ExpectFailure([&] { Call(presentation, "PrintOut"); }, win::E_FAIL);

    Call(powerpoint, "Quit");
    EXPECT_FALSE(officeRunningUnder(machine_.path()));
}

} // namespace
} // namespace zq::office::test
