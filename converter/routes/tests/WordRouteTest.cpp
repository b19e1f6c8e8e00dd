// The Word route: its steps with their arguments, its error numbers in each ErrGestion mode,
// and a Word that cannot be started.

#include "RouteFixture.h"
#include "routes/EndOfJobWait.h"
#include "routes/OfficeRoutes.h"

namespace {

using zq::fake::RouteFixture;

// Every test converts this source, and the expected Open, PrintOut and error texts spell it out.
const std::string kSrc = "C:\\docs\\report.doc";

// The fixture reports each job as soon as it is printed, so the wait for the job's end returns at
// once unless a test changes the cue.
struct AWordRoute : RouteFixture {};

TEST_F(AWordRoute, PrintsTheDocumentWithEveryNamedArgumentAndWaitsForItsEnd) {
    ASSERT_TRUE(zintor::ConvertWordFile(host, kSrc));
    // Word is hidden again around every call, so this step appears before and after each one,
    // twice in a row between PrintOut and Close.
    const std::string hide = "Word.Visible = Boolean(0)";
    const std::vector<std::string> expected = {
        hide,
        "Documents.Open(fileName=String(\"C:\\docs\\report.doc\"), ConfirmConversions=Boolean(0), "
        "ReadOnly=Boolean(-1), AddToRecentFiles=Boolean(0), PasswordDocument=String(\"\"), "
        "PasswordTemplate=String(\"\"), Revert=Boolean(0), WritePasswordDocument=String(\"\"), "
        "WritePasswordTemplate=String(\"\"), Format=Integer(0))",
        hide,
        "Application.ActivePrinter = String(\"ZINTOR\")",
        hide,
        "Word.PrintOut(fileName=String(\"C:\\docs\\report.doc\"), Range=Integer(0), "
        "Item=Integer(0), "
        "Copies=Integer(1), Pages=String(\"\"), PageType=Integer(0), collate=Boolean(0), "
        "Background=Boolean(0), printtofile=Boolean(0))",
        hide,
        hide,
        "Documents.Close(Integer(0))",
        hide,
    };
    EXPECT_EQ(office.script.Steps(), expected);
    // The route writes "FALSE" before printing, so that is what the job finds; the "TRUE" read
    // afterwards comes from the end of the wait.
    EXPECT_EQ(endConvertAtPrint, std::vector<std::string>{"FALSE"});
    EXPECT_EQ(host.Value("EndConvert"), "TRUE");
    EXPECT_EQ(host.errors.type(), zintor::NoError);
    EXPECT_TRUE(boxes().empty());
}

// A second document reuses the Word object created for the first rather than creating another one.
TEST_F(AWordRoute, KeepsOneWordForEveryDocument) {
    EXPECT_TRUE(zintor::ConvertWordFile(host, kSrc));
    EXPECT_TRUE(zintor::ConvertWordFile(host, "C:\\docs\\second.doc"));
    EXPECT_EQ(office.Created("Word.Application"), 1);
    EXPECT_EQ(printed.size(), 2u);
}

// Each case expects the state to be filled, and a box to be shown, according to the ErrGestion
// value.
TEST_F(AWordRoute, ReportsADocumentItCannotOpenAsErrGestionAsks) {
    const std::string text = "Can't open C:\\docs\\report.doc : convertion stopped";
    // Word still runs the print call; nothing reports a job, so a wait would end on its bound.
    endProcess.SetCue(zq::fake::FakeEndProcess::Cue::Never);
    struct Case {
        std::int32_t gestion;
        bool filled;
        bool box;
    };
    // None fills nothing, AppMsgBox fills the state only, and DllMsgBox also shows a box. The
    // value 5 behaves like AppMsgBox.
    for (const Case& c : {Case{zintor::None, false, false}, Case{zintor::AppMsgBox, true, false},
                          Case{zintor::DllMsgBox, true, true}, Case{5, true, false}}) {
        SCOPED_TRACE(c.gestion);
        host.errors.Clear();
        host.boxes.clear();
        host.errors.gestion = c.gestion;
        // Each round leaves "FALSE" behind, because no wait runs to write "TRUE" again, so the
        // value is reset before the next round.
        host.registry->WriteValue("EndConvert", "TRUE", "");
        office.script.FailOn("Documents.Open", static_cast<win::HRESULT>(0x800A1436u),
                             "This file could not be found.", 1);
        // Closes are counted from here because earlier rounds closed documents too.
        const std::size_t closes = office.script.CountOf("Documents.Close");

        EXPECT_FALSE(zintor::ConvertWordFile(host, kSrc));
        EXPECT_EQ(host.errors.type(), c.filled ? zintor::FileNotFound : zintor::NoError);
        // 0x800A1436 gives 5174, its low half.
        EXPECT_EQ(host.errors.number(), c.filled ? 5174 : 0);
        EXPECT_EQ(host.errors.text(), c.filled ? text : "");
        ASSERT_EQ(boxes().size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(boxes()[0].text, text);
            EXPECT_EQ(boxes()[0].title, "Error");
            EXPECT_EQ(boxes()[0].style, win::MB_OK | win::MB_ICONERROR);
        }
        // No wait (it would have written "TRUE"), but the documents are still closed.
        EXPECT_EQ(host.Value("EndConvert"), "FALSE");
        EXPECT_EQ(office.script.CountOf("Documents.Close"), closes + 1);
    }
}

// Only the member named in each case fails, so the error state reflects that step alone.
TEST_F(AWordRoute, ClassifiesItsErrorNumbers) {
    struct Case {
        const char* member;
        std::uint32_t code;
        const char* description;
        zintor::ZintorConverterError type;
        std::int32_t number;
        std::string text;
    };
    // 4605 on Open means the file is in use and is classed FileNotFound, and an RPC failure is
    // classed AppClosed. Anything else is Unknown, written as "Error n°" followed by the
    // description.
    const std::vector<Case> cases = {
        {"Documents.Open", 0x800A11FDu, "in use", zintor::FileNotFound, 4605,
         "C:\\docs\\report.doc is using by another program : can't convert"},
        {"Word.PrintOut", 0x800706BEu, "The remote procedure call failed.", zintor::AppClosed,
         -2147023170, "Word abnormally shut down : convertion stopped"},
        {"Application.ActivePrinter", 0x800A1066u, "Command failed", zintor::Unknown, 4198,
         "Error n°4198 : Command failed"},
        {"Documents.Close", 0x80004005u, "Unspecified error", zintor::Unknown, -2147467259,
         "Error n°-2147467259 : Unspecified error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        host.errors.Clear();
        office.script.FailOn(c.member, static_cast<win::HRESULT>(c.code), c.description, 1);
        EXPECT_FALSE(zintor::ConvertWordFile(host, kSrc));
        EXPECT_EQ(host.errors.type(), c.type);
        EXPECT_EQ(host.errors.number(), c.number);
        EXPECT_EQ(host.errors.text(), c.text);
    }
}

// The failed start is shown in a box in every mode, including None, and no Word is kept, so each
// document tries to create Word again.
TEST_F(AWordRoute, ShowsThatWordCannotStartInEveryModeAndTriesAgainForTheNextDocument) {
    office.FailCreation("Word.Application", win::REGDB_E_CLASSNOTREG, "Class not registered");
    const std::string startText = "Error n°-2147221164 : Class not registered";
    for (std::int32_t gestion : {zintor::None, zintor::AppMsgBox, zintor::DllMsgBox}) {
        SCOPED_TRACE(gestion);
        host.errors.Clear();
        host.boxes.clear();
        host.errors.gestion = gestion;
        EXPECT_FALSE(zintor::ConvertWordFile(host, kSrc));
        EXPECT_EQ(host.word, nullptr);
        ASSERT_GE(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].text, startText);
        EXPECT_EQ(boxes()[0].title, "Error");
        EXPECT_EQ(boxes()[0].style, win::MB_OK | win::MB_ICONERROR);
        // The later steps fail for want of Word; the last of them is what the state tells.
        const std::string stepText = "Error n°91 : Object variable not set";
        // 91 is the number the steps report for lack of Word. Under None the state stays empty,
        // even though the start failure was still shown.
        EXPECT_EQ(host.errors.text(), gestion == zintor::None ? "" : stepText);
        EXPECT_EQ(host.errors.type(), gestion == zintor::None ? zintor::NoError : zintor::Unknown);
        // Under DllMsgBox each of the two failures shows its own box, the start failure first.
        ASSERT_EQ(boxes().size(), gestion == zintor::DllMsgBox ? 2u : 1u);
        if (gestion == zintor::DllMsgBox) {
            EXPECT_EQ(boxes()[1].text, stepText);
        }
    }
    // No step reaches the fake Word in any mode.
    EXPECT_TRUE(office.script.Steps().empty());
}

TEST_F(AWordRoute, FailsADocumentWhoseJobDoesNotEndInTime) {
    // A bound of 0.2 replaces the fixture's 5, and with no job ever reported the wait ends on that
    // bound.
    host.registry->SetValue(static_cast<win::LONG>(win::HKEY_CURRENT_USER), zintor::kServerKey, 1,
                            "EndConvertTimeout", "0.2");
    endProcess.SetCue(zq::fake::FakeEndProcess::Cue::Never);
    EXPECT_FALSE(zintor::ConvertWordFile(host, kSrc));
    EXPECT_EQ(host.errors.type(), zintor::Unknown);
    // The timeout is classed Unknown, and its number is written as -2147023436 in the text.
    EXPECT_EQ(host.errors.number(), zintor::kEndConvertTimeoutNumber);
    EXPECT_EQ(host.errors.text(), "Error n°-2147023436 : The print job did not finish in time");
    // The unfinished print job is deleted once.
    EXPECT_EQ(host.jobDeletions, 1);
    // The documents are closed all the same.
    EXPECT_EQ(office.script.CountOf("Documents.Close"), 1u);
}

TEST_F(AWordRoute, TellsTheCallThatDidNotAnswerRatherThanWhatFailedAfterIt) {
    // Word's process was ended when Open did not answer; the calls after it find it gone.
    office.script.FailOn("Documents.Open", win::automation::RPC_E_TIMEOUT,
                         "The server did not answer within 150 seconds; its process was ended");
    // Close fails after Open, but the state keeps Open's timeout, -2147417825, rather than Close's
    // later failure.
    office.script.FailOn("Documents.Close", win::RPC_E_SERVER_UNAVAILABLE_HR, "gone");
    EXPECT_FALSE(zintor::ConvertWordFile(host, kSrc));
    EXPECT_EQ(host.errors.type(), zintor::Unknown);
    EXPECT_EQ(host.errors.text(), "Error n°-2147417825 : The server did not answer within 150 "
                                  "seconds; its process was ended");
}

} // namespace
