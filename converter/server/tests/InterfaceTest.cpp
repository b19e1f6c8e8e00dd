// The type library's slot order, which its introspection data (the contract
// converter/interface/ZintorLib.xml, which AServer.OffersTheInterfaceOfItsContract holds the
// server to) does not show: a client bound to the slots finds each property's write slot
// right before its read slot, with the same identifier, and every other member's identifier
// once.

#include "interface/ZintorLib.h"

#include <gtest/gtest.h>
#include <set>

using namespace win::automation;

TEST(TheInterface, PutsEachPropertysWriteSlotRightBeforeItsReadSlot) {
    const auto& members = zintor::cZintorConverterInterface().members();
    std::set<DISPID> ids;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const MemberInfo& member = members[i];
        if (member.kind != MemberKind::PropertyPut) {
            EXPECT_TRUE(ids.insert(member.dispId).second) << member.name;
            continue;
        }
        ASSERT_LT(i + 1, members.size()) << member.name;
        EXPECT_EQ(members[i + 1].name, member.name);
        EXPECT_EQ(members[i + 1].kind, MemberKind::PropertyGet) << member.name;
        EXPECT_EQ(members[i + 1].dispId, member.dispId) << member.name;
    }
}
