#pragma once

// Whether the maker's components (zqRegistry, zqIniFile) can be made on this machine. They
// can, unless the machine's file "missing-components" names them one per line: that is how
// a test takes a component away, also from a server process started for it.

#include <string_view>

namespace win::machine {

bool componentAvailable(std::string_view name);

} // namespace win::machine
