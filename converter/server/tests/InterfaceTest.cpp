// The type library as clients compile against it: slot order, dispatch identifiers, argument
// names and defaults are part of the contract.

#include "interface/ZintorLib.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace win::automation;

TEST(TheInterface, HasItsThirtyEightSlotsInOrder) {
    using K = MemberKind;
    const std::vector<std::pair<const char*, MemberKind>> slots = {
        {"Autolaunch", K::PropertyPut},
        {"Autolaunch", K::PropertyGet},
        {"EMail", K::PropertyPut},
        {"EMail", K::PropertyGet},
        {"FixedDir", K::PropertyPut},
        {"FixedDir", K::PropertyGet},
        {"Quality", K::PropertyPut},
        {"Quality", K::PropertyGet},
        {"Compression", K::PropertyPut},
        {"Compression", K::PropertyGet},
        {"HaltOnError", K::PropertyPut},
        {"HaltOnError", K::PropertyGet},
        {"Language", K::PropertyPut},
        {"Language", K::PropertyGet},
        {"FullInstalled", K::PropertyGet},
        {"ExtensionValidWord", K::PropertyGet},
        {"ExtensionValidExcel", K::PropertyGet},
        {"ExtensionValidPowerpoint", K::PropertyGet},
        {"ExtensionValidList", K::PropertyGet},
        {"RegRClickRef", K::PropertyGet},
        {"QualityList", K::PropertyGet},
        {"CompressionList", K::PropertyGet},
        {"DllLock", K::PropertyGet},
        {"ErrGestion", K::PropertyPut},
        {"ErrGestion", K::PropertyGet},
        {"ErrType", K::PropertyGet},
        {"ErrNumber", K::PropertyGet},
        {"ErrLibelle", K::PropertyGet},
        {"ErrDesc", K::PropertyGet},
        {"IsValidFile", K::Method},
        {"ClearListOfFile", K::Method},
        {"AddFile", K::Method},
        {"AddListOfFile", K::Method},
        {"StartBatch", K::Method},
        {"ConvertFile", K::Method},
        {"ConvertListOfFile", K::Method},
        {"Cancel", K::Method},
        {"Start", K::Method},
    };
    const auto& members = zintor::cZintorConverterInterface().members();
    ASSERT_EQ(members.size(), 38u);
    std::set<DISPID> ids;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        EXPECT_EQ(members[i].name, slots[i].first) << "slot " << i + 1;
        EXPECT_EQ(members[i].kind, slots[i].second) << "slot " << i + 1;
        ids.insert(members[i].dispId);
        // A property's write and read share one identifier.
        if (i > 0 && members[i].name == members[i - 1].name) {
            EXPECT_EQ(members[i].dispId, members[i - 1].dispId);
        }
    }
    EXPECT_EQ(ids.size(), 30u);
    EXPECT_EQ(zintor::cZintorConverterInterface().name(), "_cZintorConverter");
    EXPECT_EQ(zintor::cZintorConverterInterface().library(), "ZintorLib");
}

TEST(TheInterface, NamesItsOptionalArgumentsWithTheirDefaults) {
    const auto& type = zintor::cZintorConverterInterface();
    const auto* convert = type.find("ConvertListOfFile", MemberKind::Method);
    ASSERT_TRUE(convert);
    ASSERT_EQ(convert->params.size(), 3u);
    EXPECT_EQ(convert->params[0].name, "src");
    EXPECT_TRUE(convert->params[0].byRef);
    EXPECT_EQ(convert->params[1].name, "dst");
    EXPECT_EQ(convert->params[1].defaultValue, Variant(""));
    EXPECT_EQ(convert->params[2].name, "saveBox");
    EXPECT_EQ(convert->params[2].defaultValue, Variant(false));

    const auto* addList = type.find("AddListOfFile", MemberKind::Method);
    ASSERT_TRUE(addList);
    ASSERT_EQ(addList->params.size(), 2u);
    EXPECT_TRUE(addList->params[1].optional);
    EXPECT_FALSE(addList->params[1].defaultValue.has_value()); // tested for being passed at all
    EXPECT_TRUE(addList->params[1].byRef);
}

TEST(TheEventInterface, NumbersItsSixEventsFromOne) {
    const std::vector<std::string> names = {"BatchStarted",  "BatchTerminated", "BeginConvertion",
                                            "FileConverted", "EndConvertion",   "OnProgress"};
    const auto& members = zintor::cZintorConverterEvents().members();
    ASSERT_EQ(members.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(members[i].name, names[i]);
        EXPECT_EQ(members[i].dispId, static_cast<DISPID>(i + 1));
    }
    EXPECT_EQ(members[4].params.at(2).name, "convertOk");
    EXPECT_EQ(zintor::cZintorConverterEvents().name(), "__cZintorConverter");
}

TEST(TheEnumerations, KeepTheirValues) {
    EXPECT_EQ(zintor::PDFFileNotFound, 7);
    EXPECT_EQ(zintor::ExcelFileEmpty, 9);
    EXPECT_EQ(zintor::DllMsgBox, 2);
}
