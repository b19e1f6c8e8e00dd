#include "endprocess/EndProcess.h"

#include "registry/Registry.h"

#include <cstdio>

namespace zq::endprocess {

namespace {

int reportEndConvert() {
    using namespace win;
    HKEY key = 0;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kServerKey, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                       &key) != ERROR_SUCCESS)
        return 1;
    static constexpr char kTrue[] = "TRUE";
    LONG result = RegSetValueEx(key, kEndConvertValue, REG_SZ, reinterpret_cast<const BYTE*>(kTrue),
                                sizeof kTrue);
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? 0 : 1;
}

} // namespace

int run(const std::vector<std::string>& args) {
    if (args.size() == 1 && args[0] == "-EndConvert")
        return reportEndConvert();
    std::fprintf(stderr, "usage: zq-endprocess -EndConvert\n");
    return 2;
}

} // namespace zq::endprocess
