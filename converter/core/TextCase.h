#pragma once

#include <string>
#include <string_view>

namespace zintor {

// Lower case as the Western code page of the platform knows it: A-Z and the Latin-1 capitals
// (so "FRANÇAIS" becomes "français"); every other byte is kept. Text is UTF-8.
std::string lowerCase(std::string_view text);

} // namespace zintor
