#pragma once

// Whether a path names a document the server can convert.

#include "core/FileList.h"

#include <string>

namespace zintor {

// The directory search with default attributes finds an entry: hidden and system files and
// folders do not count; wildcards in the path match as a pattern.
bool FileExists(const std::string& path);
// The file exists and its extension is one of the routes'; the extension is only looked at
// for a file that exists.
bool IsValidFile(const std::string& src);
// IsValidFile of every entry's source, in order, stopping at the first false.
bool AreAllFilesValid(const FileList& list);

} // namespace zintor
