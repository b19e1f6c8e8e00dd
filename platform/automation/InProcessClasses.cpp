/*
 * Keeps the process's registry of in-process classes in a function-local vector. Entries match by
 * ProgID, or by class identifier when one is set, both case-insensitively. Adding first removes
 * each entry that matches the new one's ProgID or class identifier, and a lookup returns the first
 * match.
 */
#include "automation/InProcessClasses.h"

#include "machine/AsciiCase.h"

#include <vector>

namespace win::automation::detail {
namespace {

std::vector<ClassInfo>& inProcessClasses() {
    static std::vector<ClassInfo> classes;
    return classes;
}

bool sameClass(const ClassInfo& info, std::string_view name) {
    // An empty clsid is never compared, so a class registered without one is found by ProgID only.
    return win::equalsIgnoringCase(info.progId, name) ||
           (!info.clsid.empty() && win::equalsIgnoringCase(info.clsid, name));
}

} // namespace

void addInProcessClass(ClassInfo info) {
    auto& classes = inProcessClasses();
    // The new class's identifier is checked only when it has one, so an empty clsid does not
    // remove other classes.
    std::erase_if(classes, [&](const ClassInfo& c) {
        return sameClass(c, info.progId) || (!info.clsid.empty() && sameClass(c, info.clsid));
    });
    classes.push_back(std::move(info));
}

void removeInProcessClass(std::string_view progIdOrClsid) {
    std::erase_if(inProcessClasses(),
                  [&](const ClassInfo& c) { return sameClass(c, progIdOrClsid); });
}

std::optional<ClassInfo> findInProcessClass(std::string_view progIdOrClsid) {
    for (const auto& info : inProcessClasses()) {
        if (sameClass(info, progIdOrClsid))
            return info;
    }
    return std::nullopt;
}

} // namespace win::automation::detail
