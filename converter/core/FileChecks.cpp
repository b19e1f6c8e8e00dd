#include "core/FileChecks.h"

#include "core/Extensions.h"
#include "core/PathNames.h"
#include "files/Files.h"

namespace zintor {

bool FileExists(const std::string& path) {
    // An empty pattern would continue an earlier search rather than name a file.
    return !path.empty() && !win::Dir(path).empty();
}

bool IsValidFile(const std::string& src) {
    return FileExists(src) && IsValidExtension(GetFileExtension(src));
}

bool AreAllFilesValid(const FileList& list) {
    for (const auto& entry : list.entries()) {
        if (!IsValidFile(entry.FileSrc))
            return false;
    }
    return true;
}

} // namespace zintor
