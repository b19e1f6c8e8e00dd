#pragma once

// Text that Windows programs wrote: UTF-8 where its bytes are UTF-8, else bytes of the
// machine's code page, the Western one of Windows (1252). Read as such, a file written on
// Windows shows the characters it meant.

#include <string>
#include <string_view>

namespace win {

bool IsUtf8(std::string_view bytes);
// The text the bytes stand for, in UTF-8: themselves when they are UTF-8, else read as
// Windows-1252.
std::string Utf8TextOf(std::string_view bytes);

} // namespace win
