/*
 * Lowers ASCII capitals byte by byte and, after a 0xC3 lead byte, the Latin-1 capitals by adding
 * 0x20 to the trailing byte; every other byte is copied unchanged.
 */
#include "core/TextCase.h"

namespace zintor {

std::string lowerCase(std::string_view text) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        auto c = static_cast<unsigned char>(out[i]);
        if (c >= 'A' && c <= 'Z') {
            out[i] = static_cast<char>(c + ('a' - 'A'));
        } else if (c == 0xC3 && i + 1 < out.size()) {
            // U+00C0..U+00DE are capitals, except U+00D7 (the multiplication sign).
            auto next = static_cast<unsigned char>(out[i + 1]);
            if (next >= 0x80 && next <= 0x9E && next != 0x97)
                out[i + 1] = static_cast<char>(next + 0x20);
            // Skips the trailing byte even when it is left unchanged, so it is never read as a
            // lead byte; "FRAN\xC3\x87AIS" becomes "fran\xC3\xA7ais".
            ++i;
        }
    }
    return out;
}

} // namespace zintor
