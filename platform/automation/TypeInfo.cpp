#include "automation/TypeInfo.h"

#include "machine/AsciiCase.h"

#include <algorithm>
#include <stdexcept>

namespace win::automation {

std::string TypeInfo::dbusInterface() const {
    return "org.zq." + library_ + "." + name_;
}

DISPID TypeInfo::idOfName(std::string_view name) const {
    for (const auto& member : members_) {
        if (win::equalsIgnoringCase(member.name, name))
            return member.dispId;
    }
    throw ComError(DISP_E_UNKNOWNNAME, "Unknown name: " + std::string(name));
}

const MemberInfo* TypeInfo::find(DISPID id, InvokeKind kinds) const {
    static constexpr std::pair<InvokeKind, MemberKind> order[] = {
        {InvokeKind::Method, MemberKind::Method},
        {InvokeKind::PropertyGet, MemberKind::PropertyGet},
        {InvokeKind::PropertyPut, MemberKind::PropertyPut},
    };
    for (auto [invoke, kind] : order) {
        if (!hasKind(kinds, invoke))
            continue;
        for (const auto& member : members_) {
            if (member.dispId == id && member.kind == kind)
                return &member;
        }
    }
    return nullptr;
}

const MemberInfo* TypeInfo::find(std::string_view name, MemberKind kind) const {
    for (const auto& member : members_) {
        if (member.kind == kind && win::equalsIgnoringCase(member.name, name))
            return &member;
    }
    return nullptr;
}

TypeInfo::Builder::Builder(std::string library, std::string interfaceName) {
    type_.library_ = std::move(library);
    type_.name_ = std::move(interfaceName);
}

TypeInfo::Builder& TypeInfo::Builder::property(std::string name, DISPID id, VarType type) {
    propertyPut(name, id, type);
    return propertyGet(std::move(name), id, type);
}

TypeInfo::Builder& TypeInfo::Builder::propertyGet(std::string name, DISPID id, VarType type,
                                                  std::vector<ParamInfo> params) {
    type_.members_.push_back(
        {std::move(name), id, MemberKind::PropertyGet, std::move(params), type});
    return *this;
}

TypeInfo::Builder& TypeInfo::Builder::propertyPut(std::string name, DISPID id, VarType type,
                                                  std::vector<ParamInfo> params) {
    params.push_back(arg("value", type));
    type_.members_.push_back(
        {std::move(name), id, MemberKind::PropertyPut, std::move(params), VarType::Empty});
    return *this;
}

TypeInfo::Builder& TypeInfo::Builder::method(std::string name, DISPID id, VarType result,
                                             std::vector<ParamInfo> params) {
    type_.members_.push_back({std::move(name), id, MemberKind::Method, std::move(params), result});
    return *this;
}

TypeInfo::Builder& TypeInfo::Builder::ofEnumeration(const EnumInfo& enumeration) {
    if (type_.members_.empty() || type_.members_.back().kind == MemberKind::Method)
        throw std::logic_error("type " + type_.name_ + ": an enumeration belongs to a property");
    const std::string property = type_.members_.back().name;
    for (auto& member : type_.members_) {
        if (member.kind != MemberKind::Method && member.name == property)
            member.enumeration = &enumeration;
    }
    if (std::find(type_.enumerations_.begin(), type_.enumerations_.end(), &enumeration) ==
        type_.enumerations_.end())
        type_.enumerations_.push_back(&enumeration);
    return *this;
}

TypeInfo TypeInfo::Builder::build() {
    // One identifier names one member: only a property's read and write slots share it.
    for (std::size_t i = 0; i < type_.members_.size(); ++i) {
        for (std::size_t j = i + 1; j < type_.members_.size(); ++j) {
            const auto& a = type_.members_[i];
            const auto& b = type_.members_[j];
            bool sameName = win::equalsIgnoringCase(a.name, b.name);
            if ((a.dispId == b.dispId) != sameName || (sameName && a.kind == b.kind))
                throw std::logic_error("type " + type_.name_ + ": member " + b.name +
                                       " clashes with " + a.name);
        }
    }
    return std::move(type_);
}

} // namespace win::automation
