#pragma once

// The type description of an automation interface: its members in slot order with their
// dispatch identifiers, parameter names, optional arguments with their defaults and
// by-reference parameters. Declared once per interface and used by both sides: the
// in-process dispatcher binds late-bound calls with it, the D-Bus layer generates the
// introspection data and the typed D-Bus methods from it.
//
//   const TypeInfo& calculatorType() {
//       static const TypeInfo type = TypeInfo::Builder("ZqTest", "_cCalculator")
//           .property("Name", 1, VarType::String)            // write slot, then read slot
//           .propertyGet("Count", 2, VarType::Long)          // read only
//           .method("AddFile", 3, VarType::Empty,
//                   {arg("src", VarType::String), optionalArg("dst", VarType::String, "")})
//           .method("AddList", 4, VarType::Empty,
//                   {arg("src", VarType::Collection).byReference(),
//                    optionalArg("dst", VarType::Variant).byReference()})   // no default: Missing
//           .build();
//       return type;
//   }
//
// An event interface is a TypeInfo whose members are methods (the events).

#include "automation/MemberIds.h"
#include "automation/Variant.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win::automation {

inline constexpr DISPID DISPID_UNKNOWN = -1;

// The values are those of the automation invoke flags, so they combine as bits.
enum class InvokeKind : WORD { Method = 1, PropertyGet = 2, PropertyPut = 4 };
inline InvokeKind operator|(InvokeKind a, InvokeKind b) {
    return static_cast<InvokeKind>(static_cast<WORD>(a) | static_cast<WORD>(b));
}
inline bool hasKind(InvokeKind set, InvokeKind one) {
    return (static_cast<WORD>(set) & static_cast<WORD>(one)) != 0;
}

struct ParamInfo {
    std::string name;
    VarType type = VarType::Variant;
    bool optional = false;
    std::optional<Variant> defaultValue; // an optional parameter without one gets Missing
    bool byRef = false;

    // The parameter passed by reference (the callee sees the caller's collection).
    ParamInfo byReference() const {
        ParamInfo copy = *this;
        copy.byRef = true;
        return copy;
    }
};

// A required parameter.
inline ParamInfo arg(std::string name, VarType type) {
    ParamInfo p;
    p.name = std::move(name);
    p.type = type;
    return p;
}
// An optional parameter with a default value.
inline ParamInfo optionalArg(std::string name, VarType type, Variant defaultValue) {
    ParamInfo p = arg(std::move(name), type);
    p.optional = true;
    p.defaultValue = std::move(defaultValue);
    return p;
}
// An optional parameter without a default: it arrives as Variant::missing() when left out.
inline ParamInfo optionalArg(std::string name, VarType type) {
    ParamInfo p = arg(std::move(name), type);
    p.optional = true;
    return p;
}

enum class MemberKind { Method, PropertyGet, PropertyPut };

// An enumeration of a type library; its values cross as 32-bit signed numbers (Long).
struct EnumInfo {
    std::string name; // "ZintorConverterError"
    std::string guid; // "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"
    std::vector<std::pair<std::string, LONG>> members;
};

struct MemberInfo {
    std::string name;
    DISPID dispId = DISPID_UNKNOWN;
    MemberKind kind = MemberKind::Method;
    // For a property write, the new value is the last parameter (named "value").
    std::vector<ParamInfo> params;
    VarType result = VarType::Empty; // Empty: the member returns nothing
    // The enumeration a property's value belongs to (its type is Long); null for none.
    const EnumInfo* enumeration = nullptr;
};

class TypeInfo {
public:
    class Builder;

    // Library name (D-Bus interface prefix) and interface name, e.g. "ZintorLib",
    // "_cZintorConverter".
    const std::string& library() const { return library_; }
    const std::string& name() const { return name_; }
    // The D-Bus interface its typed methods and properties live in: "org.zq.<library>.<name>".
    std::string dbusInterface() const;

    // Members in slot order (a read-write property: write slot first, then read slot).
    const std::vector<MemberInfo>& members() const { return members_; }

    // Case-insensitive; DISP_E_UNKNOWNNAME when no member has that name.
    DISPID idOfName(std::string_view name) const;
    // The member with that identifier whose kind is in `kinds` (a method before a property
    // read before a property write); null when there is none.
    const MemberInfo* find(DISPID id, InvokeKind kinds) const;
    const MemberInfo* find(std::string_view name, MemberKind kind) const;

    // The enumerations its members' values belong to, each once.
    const std::vector<const EnumInfo*>& enumerations() const { return enumerations_; }

private:
    std::string library_;
    std::string name_;
    std::vector<MemberInfo> members_;
    std::vector<const EnumInfo*> enumerations_;
};

class TypeInfo::Builder {
public:
    Builder(std::string library, std::string interfaceName);
    // A read-write property: a write slot and a read slot sharing one identifier.
    Builder& property(std::string name, DISPID id, VarType type);
    Builder& propertyGet(std::string name, DISPID id, VarType type,
                         std::vector<ParamInfo> params = {});
    Builder& propertyPut(std::string name, DISPID id, VarType type,
                         std::vector<ParamInfo> params = {});
    Builder& method(std::string name, DISPID id, VarType result,
                    std::vector<ParamInfo> params = {});
    // Events are methods of the event interface; every parameter is passed by value.
    Builder& event(std::string name, DISPID id, std::vector<ParamInfo> params = {}) {
        return method(std::move(name), id, VarType::Empty, std::move(params));
    }
    // The same for the members of a generated header (MemberIds.h).
    Builder& property(const PropertyId& member, VarType type) {
        return property(std::string(member.name), member.id, type);
    }
    Builder& propertyGet(const ReadOnlyPropertyId& member, VarType type,
                         std::vector<ParamInfo> params = {}) {
        return propertyGet(std::string(member.name), member.id, type, std::move(params));
    }
    Builder& method(const MethodId& member, VarType result, std::vector<ParamInfo> params = {}) {
        return method(std::string(member.name), member.id, result, std::move(params));
    }
    Builder& event(const MethodId& member, std::vector<ParamInfo> params = {}) {
        return event(std::string(member.name), member.id, std::move(params));
    }
    // The value of the property added last (both its slots) belongs to `enumeration`, which
    // must outlive the type.
    Builder& ofEnumeration(const EnumInfo& enumeration);
    TypeInfo build();

private:
    TypeInfo type_;
};

} // namespace win::automation
