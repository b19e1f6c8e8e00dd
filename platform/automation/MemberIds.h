#pragma once

// A member of an interface of ours, named with its dispatch identifier, so that a call needs
// no name lookup and a misspelt member fails at build time. Headers of these are generated
// from an interface's introspection data (tools/GenerateMemberIds.cpp):
//
//   namespace zintor::members {
//   inline constexpr win::automation::PropertyId Quality{"Quality", 260};
//   }
//   Put(converter, zintor::members::Quality, std::int16_t{3});
//   Call(converter, zintor::members::StartBatch);
//
// What a member is decides what it takes: a method (an event, on an event interface) is
// called, a property read, and written only when it is read-write.

#include "machine/WinTypes.h"

#include <string_view>

namespace win::automation {

using DISPID = LONG;

struct MemberId {
    constexpr MemberId(std::string_view name, DISPID id) : name(name), id(id) {}
    std::string_view name;
    DISPID id;
};
struct MethodId : MemberId {
    using MemberId::MemberId;
};
struct ReadOnlyPropertyId : MemberId {
    using MemberId::MemberId;
};
struct PropertyId : ReadOnlyPropertyId {
    using ReadOnlyPropertyId::ReadOnlyPropertyId;
};

} // namespace win::automation
