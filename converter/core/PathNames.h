#pragma once

// The server's path helpers. Only the backslash separates folders here; a forward slash is an
// ordinary character, as the callers of these helpers expect.

#include <string>
#include <string_view>
#include <vector>

namespace zintor {

// The text after the last "." of the whole path ("" without a dot); a dot in a folder name
// gives a result that holds a backslash.
std::string GetFileExtension(std::string_view path);
// The name after the last "\" up to its last "."; "" when that name has no dot.
std::string GetFileBaseName(std::string_view path);
// The path up to and including the last "\"; "" when there is none.
std::string GetFileFolder(std::string_view path);

// True when an item equals the text, both lower-cased.
bool IsInList(std::string_view text, const std::vector<std::string>& list);

} // namespace zintor
