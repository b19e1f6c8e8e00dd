#pragma once

// Whether a path names a document the server can convert.

#include "core/FileList.h"
#include "files/MachinePath.h"

#include <string>
#include <vector>

namespace zintor {

// The directory search with default attributes finds an entry: hidden and system files and
// folders do not count; wildcards in the path match as a pattern.
bool FileExists(const std::string& path);
bool FileExists(const win::MachinePath& path);
// The file exists and its extension is one of the routes'; the extension is only looked at
// for a file that exists.
bool IsValidFile(const std::string& src);
bool IsValidFile(const win::MachinePath& src);
// IsValidFile of every entry's source, in order, stopping at the first false. With
// `documents`, the sources as the check found them, for the batch to work on.
bool AreAllFilesValid(const FileList& list, std::vector<win::MachinePath>* documents = nullptr);

} // namespace zintor
