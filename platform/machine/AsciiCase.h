#pragma once

// Letter case as Windows names (files, keys, printers, services) ignore it: ASCII letters
// only, every other byte (UTF-8 included) compared as it is, whatever the process's locale.

#include <string>
#include <string_view>

namespace win {

char asciiLower(char c);
std::string asciiLower(std::string_view text);

bool equalsIgnoringCase(std::string_view a, std::string_view b);
bool endsWithIgnoringCase(std::string_view text, std::string_view suffix);

} // namespace win
