#pragma once

// The server's path helpers. A backslash and a forward slash both separate folders, as they do
// for Windows itself: a client may name a host path such as /home/ann/out/report.pdf.

#include <string>
#include <string_view>
#include <vector>

namespace zintor {

// The text after the last "." of the whole path ("" without a dot); a dot in a folder name
// gives a result that holds a separator.
std::string GetFileExtension(std::string_view path);
// The name after the last separator up to its last "."; "" when that name has no dot.
std::string GetFileBaseName(std::string_view path);
// The path up to and including the last separator; "" when there is none.
std::string GetFileFolder(std::string_view path);

// True when an item equals the text, both lower-cased.
bool IsInList(std::string_view text, const std::vector<std::string>& list);

} // namespace zintor
