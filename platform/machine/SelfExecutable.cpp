#include "machine/SelfExecutable.h"

namespace win::host {

std::filesystem::path selfExecutable() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec);
}

} // namespace win::host
