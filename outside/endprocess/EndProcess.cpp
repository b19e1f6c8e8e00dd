#include "endprocess/EndProcess.h"

#include "registry/Registry.h"

#include <cstdio>

namespace zq::endprocess {

namespace {

// Said on the standard error, which the printer product keeps in its log.
int failed(const char* what, win::LONG error) {
    std::fprintf(stderr, "zq-endprocess: cannot %s HKEY_CURRENT_USER\\%s (error %ld): %s\n", what,
                 kServerKey, static_cast<long>(error), win::registry::lastFailureText().c_str());
    return 1;
}

int reportEndConvert() {
    using namespace win;
    HKEY key = 0;
    LONG result =
        RegCreateKeyEx(HKEY_CURRENT_USER, kServerKey, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, &key);
    if (result != ERROR_SUCCESS)
        return failed("open", result);
    static constexpr char kTrue[] = "TRUE";
    result = RegSetValueEx(key, kEndConvertValue, REG_SZ, reinterpret_cast<const BYTE*>(kTrue),
                           sizeof kTrue);
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? 0 : failed("write \"EndConvert\" in", result);
}

} // namespace

int run(const std::vector<std::string>& args) {
    if (args.size() == 1 && args[0] == "-EndConvert")
        return reportEndConvert();
    std::fprintf(stderr, "usage: zq-endprocess -EndConvert\n");
    return 2;
}

} // namespace zq::endprocess
