// The PowerPoint route: its steps, classifying before closing, and a close that fails.

#include "RouteFixture.h"
#include "routes/OfficeRoutes.h"

namespace {

using zq::fake::RouteFixture;

// Source path expected verbatim in the Open step and in the FileNotFound text.
const std::string kSrc = "C:\\talks\\deck.ppt";

struct APowerpointRoute : RouteFixture {};

TEST_F(APowerpointRoute, PrintsThePresentationAndClosesItAfterTheJob) {
    ASSERT_TRUE(zintor::ConvertPowerpointFile(host, kSrc));
    // The presentation is opened read-only without a window, the printer is set and background
    // printing is switched off before PrintOut, and Close comes last, in exactly this order.
    const std::vector<std::string> expected = {
        "Presentations.Open(fileName=String(\"C:\\talks\\deck.ppt\"), ReadOnly=Boolean(-1), "
        "WithWindow=Integer(0))",
        "PrintOptions.ActivePrinter = String(\"ZINTOR\")",
        "PrintOptions.PrintInBackground = Boolean(0)",
        "Presentation.PrintOut()",
        "Presentation.Close()",
    };
    EXPECT_EQ(office.script.Steps(), expected);
    // FALSE at print and TRUE at the end: the route waited for the job before closing.
    EXPECT_EQ(endConvertAtPrint, std::vector<std::string>{"FALSE"});
    EXPECT_EQ(host.Value("EndConvert"), "TRUE");
    EXPECT_EQ(host.errors.type(), zintor::NoError);
}

TEST_F(APowerpointRoute, StillClosesThePresentationWhenPrintingFails) {
    struct Case {
        std::uint32_t code;
        zintor::ZintorConverterError type;
        std::string text;
    };
    for (const Case& c :
         {Case{0x800A1436u, zintor::FileNotFound,
               "Can't open C:\\talks\\deck.ppt : convertion stopped"},
          Case{0x800706BEu, zintor::Unknown, "Error n°-2147023170 : PrintOut failed"}}) {
        host.errors.Clear();
        // Set to TRUE so the final FALSE shows that the route reset it and did not wait after the
        // failed print.
        host.registry->WriteValue("EndConvert", "TRUE", "");
        office.script.FailOn("Presentation.PrintOut", static_cast<win::HRESULT>(c.code),
                             "PrintOut failed", 1);
        // Close count taken before each case, so each case must add exactly one Close.
        const std::size_t closes = office.script.CountOf("Presentation.Close");
        EXPECT_FALSE(zintor::ConvertPowerpointFile(host, kSrc));
        EXPECT_EQ(host.errors.type(), c.type);
        EXPECT_EQ(host.errors.text(), c.text);
        // The presentation is closed after the failed print, whichever error it was.
        EXPECT_EQ(office.script.CountOf("Presentation.Close"), closes + 1);
        EXPECT_EQ(host.Value("EndConvert"), "FALSE"); // no wait
    }
    EXPECT_TRUE(boxes().empty()); // AppMsgBox: the state only
}

TEST_F(APowerpointRoute, IgnoresAFailingCloseAfterASuccessfulJob) {
    // DllMsgBox shows errors as boxes, so an empty box list proves the failing Close was not
    // reported.
    host.errors.gestion = zintor::DllMsgBox;
    office.script.FailOn("Presentation.Close", win::E_FAIL, "Close failed");
    EXPECT_TRUE(zintor::ConvertPowerpointFile(host, kSrc));
    EXPECT_EQ(host.errors.type(), zintor::NoError);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(APowerpointRoute, ClosesNothingWhenTheOpenFailsAndTellsWhyItFailed) {
    struct Case {
        std::uint32_t code;
        std::string description;
        zintor::ZintorConverterError type;
        std::string text;
    };
    host.errors.gestion = zintor::DllMsgBox;
    for (const Case& c : {Case{0x800A1436u, "not found", zintor::FileNotFound,
                               "Can't open C:\\talks\\deck.ppt : convertion stopped"},
                          Case{0x80004005u, "The presentation is damaged", zintor::Unknown,
                               "Error n°-2147467259 : The presentation is damaged"}}) {
        host.errors.Clear();
        const std::size_t shown = boxes().size();
        // The Open fails once; 0x80004005 shows as -2147467259, its signed decimal.
        office.script.FailOn("Presentations.Open", static_cast<win::HRESULT>(c.code), c.description,
                             1);
        EXPECT_FALSE(zintor::ConvertPowerpointFile(host, kSrc));
        // No printer option set and no Close, since nothing was opened.
        EXPECT_EQ(office.script.CountOf("PrintOptions.ActivePrinter"), 0u);
        EXPECT_EQ(office.script.CountOf("Presentation.Close"), 0u);
        EXPECT_EQ(host.errors.type(), c.type);
        // In DllMsgBox mode each failure shows exactly one box, holding the error text.
        ASSERT_EQ(boxes().size(), shown + 1);
        EXPECT_EQ(boxes().back().text, c.text);
    }
}

TEST_F(APowerpointRoute, UsesOnePowerpointForEveryPresentation) {
    EXPECT_TRUE(zintor::ConvertPowerpointFile(host, kSrc));
    EXPECT_TRUE(zintor::ConvertPowerpointFile(host, "C:\\talks\\other.pps"));
    // The second presentation reuses the PowerPoint instance created for the first.
    EXPECT_EQ(office.Created("Powerpoint.Application"), 1);
}

} // namespace
