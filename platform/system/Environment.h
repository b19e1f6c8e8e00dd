#pragma once

// Environment references in texts, as ExpandEnvironmentStrings resolves them: "%name%" is
// replaced by the variable's value. The machine's own variables (SystemRoot and windir: the
// Windows folder; SystemDrive: "C:") are known without regard to case, the others are the
// process's environment; a reference to a variable that is not set stays as it is.

#include <string>
#include <string_view>

namespace win {

std::string ExpandEnvironmentStrings(std::string_view text);

} // namespace win
