#include "OfficeFixture.h"
#include "office/PowerpointApplication.h"

namespace zq::office::test {
namespace {

using namespace win::automation;

using PowerpointTest = OfficeFixture;

// One slide with one line of text.
constexpr const char* kPresentation =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.2"
 office:mimetype="application/vnd.oasis.opendocument.presentation">
<office:body><office:presentation>
<draw:page draw:name="one"><draw:frame svg:x="2cm" svg:y="2cm" svg:width="10cm" svg:height="3cm">
<draw:text-box><text:p>Slide one</text:p></draw:text-box></draw:frame></draw:page>
</office:presentation></office:body></office:document>
)";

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
