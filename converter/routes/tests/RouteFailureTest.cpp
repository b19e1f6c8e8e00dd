// The number a failed automation call gives, and the pending error of a route.

#include "routes/RouteFailure.h"

#include "core/ErrorState.h"

#include <gtest/gtest.h>

namespace {

// The number follows the high half of the code: under 0x800A it is the low 16 bits (0x1436 gives
// 5174, 0x03EC gives 1004), while any other high half gives the whole code read as a signed 32-bit
// value, so 0x800B1436 keeps its full -2146757578 even with the same low half.
TEST(AnErrorNumber, IsTheLowHalfOfAnApplicationCodeAndOtherwiseTheWholeCode) {
    struct Case {
        std::uint32_t code;
        std::int32_t number;
    };
    for (const Case& c : {Case{0x800A1436u, 5174}, Case{0x800A11FDu, 4605}, Case{0x800A005Bu, 91},
                          Case{0x800A03ECu, 1004}, Case{0x800706BEu, -2147023170},
                          Case{0x80004005u, -2147467259}, Case{0x800B1436u, -2146757578}}) {
        EXPECT_EQ(zintor::ErrorNumberOf(static_cast<win::HRESULT>(c.code)), c.number)
            << std::hex << c.code;
    }
}

// A code outside 0x800A keeps its sign in the text, as "n°-2147023170", and the description
// follows " : " unchanged.
TEST(AnErrorNumber, IsWrittenSignedInTheUnknownText) {
    zintor::DllText t;
    t.LoadLanguage("english");
    EXPECT_EQ(zintor::errors::UnknownText(
                  t, zintor::ErrorNumberOf(static_cast<win::HRESULT>(0x800706BEu)),
                  "The remote procedure call failed."),
              "Error n°-2147023170 : The remote procedure call failed.");
}

// RunStep returns false when its step throws and true otherwise, and a step that succeeds does not
// clear what an earlier one left pending.
TEST(APendingError, KeepsTheLatestFailureAndSurvivesSucceedingSteps) {
    zintor::PendingError pending;
    EXPECT_FALSE(pending.IsPending());
    EXPECT_TRUE(zintor::RunStep(pending, [] {}));
    EXPECT_FALSE(pending.IsPending());
    EXPECT_FALSE(zintor::RunStep(pending, [] {
        throw win::ComError(static_cast<win::HRESULT>(0x800A1436u), "Document not found");
    }));
    EXPECT_FALSE(zintor::RunStep(pending, [] {
        throw win::ComError(static_cast<win::HRESULT>(0x800706BEu), "The call failed");
    }));
    EXPECT_TRUE(zintor::RunStep(pending, [] {}));
    EXPECT_TRUE(pending.IsPending());
    // The second failure replaces the first, and its number is the whole code read as signed.
    EXPECT_EQ(pending.Number(), static_cast<std::int32_t>(0x800706BEu));
    EXPECT_EQ(pending.Description(), "The call failed");
    // A failure that is no automation error is pending as well.
    zintor::RunStep(pending, [] { throw std::runtime_error("broken"); });
    // A plain std::exception gets E_FAIL as its number and its what() text as its description.
    EXPECT_EQ(pending.Number(), win::E_FAIL);
    EXPECT_EQ(pending.Description(), "broken");
}

} // namespace
