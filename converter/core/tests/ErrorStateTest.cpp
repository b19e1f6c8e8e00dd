/*
 * Tests how ErrorState records the descriptions that the errors:: functions build, according to
 * its gestion mode, and tests the texts, numbers and icons those functions build from an English
 * DllText. Record's result says whether the server's own box is shown.
 */
#include "core/ErrorState.h"

#include "ui/MessageBox.h"

#include <cstdint>
#include <gtest/gtest.h>

using namespace zintor;

namespace {

// Loads the English texts that every expected text here is compared against.
DllText english() {
    DllText t;
    t.LoadLanguage("english");
    return t;
}

// One ErrGestion mode, with whether a refused conversion (InvalidFormat) fills the state and
// whether it shows a box under that mode.
struct Case {
    std::int32_t gestion;
    bool refusalFills;
    bool refusalShowsBox;
};

} // namespace

TEST(AnErrorState, FillsAndShowsByErrGestionAsTheRuleSays) {
    const auto t = english();
    const Case cases[] = {
        {None, false, false}, {AppMsgBox, true, false}, {DllMsgBox, true, true},
        {5, true, false}, // any value but 0 fills; only exactly 2 shows a box
        {-1, true, false},
    };
    for (const auto& c : cases) {
        ErrorState state;
        state.gestion = c.gestion;
        EXPECT_EQ(state.Record(errors::InvalidFormat(t)), c.refusalShowsBox) << c.gestion;
        EXPECT_EQ(state.type(), c.refusalFills ? InvalidFormat : NoError) << c.gestion;
        EXPECT_EQ(state.text(), c.refusalFills ? t.ErrorFileInvalid : "") << c.gestion;
        EXPECT_EQ(state.number(), 0);

        // The missing PDF and the empty workbook fill in every mode and never show a box.
        EXPECT_FALSE(state.Record(errors::PdfFileNotFound(t, "C:\\docs\\a.doc")));
        EXPECT_EQ(state.type(), PDFFileNotFound);
        // The unsigned constant is compared as its signed 32-bit value, which is negative.
        EXPECT_EQ(state.number(), static_cast<std::int32_t>(0x80040007u));
        EXPECT_FALSE(state.Record(errors::ExcelFileEmpty(t, "C:\\x\\book.xls")));
        EXPECT_EQ(state.type(), ExcelFileEmpty);
        EXPECT_EQ(state.number(), static_cast<std::int32_t>(0x80040009u));
    }
}

TEST(AnErrorState, LeavesAnEarlierErrorWhenAStepDoesNotFillIt) {
    const auto t = english();
    ErrorState state;
    state.Record(errors::PdfFileNotFound(t, "a"));
    // Unknown leaves the earlier PDFFileNotFound in place; only Clear resets type, number and text
    // together.
    state.Record(errors::Unknown(t, 13, "Type mismatch"));
    EXPECT_EQ(state.type(), PDFFileNotFound);
    state.Clear();
    EXPECT_EQ(state.type(), NoError);
    EXPECT_EQ(state.number(), 0);
    EXPECT_EQ(state.text(), "");
}

TEST(ErrorTexts, JoinTheirPiecesWithNothingButWhatTheyShow) {
    const auto t = english();
    // The texts are compared exactly, blanks included: the blank after the path and the two blanks
    // after the colon. Changing any piece in DllText breaks these.
    EXPECT_EQ(errors::PdfFileNotFound(t, "C:\\docs\\a.doc").text,
              "Can't generate file C:\\docs\\a.doc ");
    EXPECT_EQ(errors::ExcelFileEmpty(t, "C:\\x\\book.xls").text,
              "Excel file empty :  C:\\x\\book.xls");
    EXPECT_EQ(errors::AppClosed(t, "Word", -2147023170).text,
              "Word abnormally shut down : convertion stopped");
    EXPECT_EQ(errors::FileOccupied(t, "C:\\a.doc", 4605).text,
              "C:\\a.doc is using by another program : can't convert");
    EXPECT_EQ(errors::FileNotFound(t, "C:\\a.doc", 5174).text,
              "Can't open C:\\a.doc : convertion stopped");
    // The number is written in decimal with its sign, between the text's prefix and the
    // description.
    EXPECT_EQ(errors::Unknown(t, -2147467259, "Failed").text,
              "Error n\xC2\xB0-2147467259 : Failed");
}

TEST(ErrorTexts, UseTheIconOfTheirKind) {
    const auto t = english();
    // InvalidFormat and ZintorNotFound take the exclamation icon, while Unknown and FileNotFound
    // take the error icon, even with an empty description or path.
    EXPECT_EQ(errors::InvalidFormat(t).icon, win::MB_ICONEXCLAMATION);
    EXPECT_EQ(errors::ZintorNotFound(t).icon, win::MB_ICONEXCLAMATION);
    EXPECT_EQ(errors::Unknown(t, 1, "").icon, win::MB_ICONERROR);
    EXPECT_EQ(errors::FileNotFound(t, "", 5174).icon, win::MB_ICONERROR);
}
