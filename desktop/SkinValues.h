#pragma once

// How a skin description file's values read: numbers, visibility and the text-mode flag.

#include <cstdint>
#include <optional>
#include <string>

namespace lumatro {

// The leading decimal number of the text (a point for the decimals, an exponent allowed),
// blanks, tabs and line feeds ignored wherever they stand, brought to the nearest integer
// with halves to the even neighbour: "11px" reads 11, "12.5" 12, "abc" 0. Nothing for a
// number outside the 16-bit range, which no control could take.
std::optional<std::int16_t> ReadSkinNumber(const std::string& text);

// Hidden only for "false" in any letter case.
bool ReadSkinVisible(const std::string& text);

// Text mode only for exactly "1".
bool ReadSkinFlag(const std::string& text);

} // namespace lumatro
