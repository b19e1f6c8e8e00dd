/*
 * Reads skin description values: a forgiving leading-number parser, plus two text tests for
 * visibility and a flag.
 */
#include "SkinValues.h"

#include "machine/AsciiCase.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace lumatro {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<std::int16_t> ReadSkinNumber(const std::string& text) {
    std::string t;
    // Whitespace is removed everywhere first, so " 1 2 " reads as 12.
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n')
            t += c;
    std::size_t i = 0;
    std::string number;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        number += t[i++];
    bool digits = false;
    while (i < t.size() && isDigit(t[i])) {
        number += t[i++];
        digits = true;
    }
    if (i < t.size() && t[i] == '.') {
        number += t[i++];
        while (i < t.size() && isDigit(t[i])) {
            number += t[i++];
            digits = true;
        }
    }
    // Text with no digit at all, such as "abc", "-" or ".", gives 0 rather than nothing.
    if (!digits)
        return std::int16_t{0};
    // The exponent may start with e or d and is kept only when digits follow: "3e" reads 3,
    // "1.5D2" reads 150.
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E' || t[i] == 'd' || t[i] == 'D')) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < t.size() && (t[j] == '+' || t[j] == '-'))
            exponent += t[j++];
        if (j < t.size() && isDigit(t[j])) {
            while (j < t.size() && isDigit(t[j]))
                exponent += t[j++];
            number += exponent;
        }
    }
    // nearbyint rounds halves to even in the default mode: "12.5" gives 12, "13.5" gives 14;
    // "40000" and "1e9" fall outside the range and give nothing.
    const double value = std::nearbyint(std::strtod(number.c_str(), nullptr));
    if (!(value >= -32768.0 && value <= 32767.0))
        return std::nullopt;
    return static_cast<std::int16_t>(value);
}

bool ReadSkinVisible(const std::string& text) {
    return win::asciiLower(text) != "false";
}

bool ReadSkinFlag(const std::string& text) {
    return text == "1";
}

} // namespace lumatro
