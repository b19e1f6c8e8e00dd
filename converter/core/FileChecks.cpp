#include "core/FileChecks.h"

#include "core/Extensions.h"
#include "core/PathNames.h"
#include "files/Files.h"

namespace zintor {

bool FileExists(const std::string& path) {
    const auto found = win::MachinePath::find(path);
    return found && FileExists(*found);
}

bool FileExists(const win::MachinePath& path) {
    // An empty pattern would continue an earlier search rather than name a file.
    return !path.windows().empty() && !win::Dir(path).empty();
}

bool IsValidFile(const std::string& src) {
    const auto found = win::MachinePath::find(src);
    return found && IsValidFile(*found);
}

bool IsValidFile(const win::MachinePath& src) {
    return FileExists(src) && IsValidExtension(GetFileExtension(src.windows()));
}

bool AreAllFilesValid(const FileList& list, std::vector<win::MachinePath>* documents) {
    std::vector<win::MachinePath> found;
    for (const auto& entry : list.entries()) {
        auto document = win::MachinePath::find(entry.FileSrc);
        if (!document || !IsValidFile(*document))
            return false;
        found.push_back(std::move(*document));
    }
    if (documents)
        *documents = std::move(found);
    return true;
}

} // namespace zintor
