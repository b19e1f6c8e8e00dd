#pragma once

// The texts of the printer product's settings file as the server holds them: UTF-8. A value
// whose bytes are not UTF-8 was written in the Western code page of Windows (1252), so it is
// read as such, and clients see the characters it meant.

#include <string>
#include <string_view>

namespace zintor {

bool IsUtf8(std::string_view bytes);
// The text the bytes stand for: themselves when they are UTF-8, else read as Windows-1252.
std::string SettingsTextOf(std::string_view bytes);

} // namespace zintor
