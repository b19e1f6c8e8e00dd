#include "registry/KeyNames.h"

#include "registry/Registry.h"

#include <algorithm>

namespace win::registry_detail {
namespace {

std::string_view untilZero(std::string_view text) {
    auto zero = text.find('\0');
    return zero == std::string_view::npos ? text : text.substr(0, zero);
}

// Characters, not bytes: the limits are counted in characters.
std::size_t characters(std::string_view utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

} // namespace

DWORD splitKeyPath(std::string_view subKey, std::vector<std::string_view>* names) {
    names->clear();
    subKey = untilZero(subKey);
    if (subKey.empty())
        return ERROR_SUCCESS;
    if (subKey.front() == '\\')
        return ERROR_BAD_PATHNAME;
    if (subKey.back() == '\\')
        subKey.remove_suffix(1);
    std::size_t start = 0;
    while (true) {
        auto end = subKey.find('\\', start);
        auto name = subKey.substr(start, end == std::string_view::npos ? end : end - start);
        if (name.empty() || characters(name) > kMaxKeyNameLength)
            return ERROR_INVALID_PARAMETER;
        names->push_back(name);
        if (end == std::string_view::npos)
            return ERROR_SUCCESS;
        start = end + 1;
    }
}

DWORD checkValueName(std::string_view* name) {
    *name = untilZero(*name);
    return characters(*name) > kMaxValueNameLength ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
}

} // namespace win::registry_detail
