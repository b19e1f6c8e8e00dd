#pragma once

// What the server does on its own that no client asked for (putting back the settings file of
// a batch that died), one dated line each in the machine's "ZintorLib.log".

#include <string_view>

namespace zintor {

inline constexpr const char* kServerLogName = "ZintorLib.log";

void LogServerEvent(std::string_view text);

} // namespace zintor
