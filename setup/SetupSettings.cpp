/*
 * Reads the product's web address and support e-mail address from machine-wide registry values on
 * each call, and falls back to the built-in defaults.
 */
#include "SetupSettings.h"

#include "SetupNames.h"
#include "registry/Registry.h"

namespace setup {
namespace {

// A value that cannot be read, or that reads as empty, yields the fallback, so a blank registry
// entry never blanks a message.
std::string productValue(const char* name, const char* fallback) {
    std::string value;
    if (win::registry::readString(win::HKEY_LOCAL_MACHINE, kProductKey, name, &value) &&
        !value.empty())
        return value;
    return fallback;
}

} // namespace

std::string ProductWebAddress() {
    return productValue("WebAddress", kDefaultWebAddress);
}

std::string SupportEmailAddress() {
    return productValue("SupportEmail", kDefaultSupportEmail);
}

} // namespace setup
