#pragma once

namespace zintor {

// The server's registry key, under HKEY_CURRENT_USER (handshake values) and
// HKEY_LOCAL_MACHINE (installation values).
inline constexpr const char* kServerKey = "Software\\Quenlow\\DLLs\\ZintorLib";

} // namespace zintor
