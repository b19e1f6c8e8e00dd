#include "files/Files.h"
#include "files/HostPaths.h"

#include <dirent.h>
#include <sys/stat.h>

namespace win {
namespace fs = std::filesystem;

namespace {

constexpr DWORD kOnlyWhenAsked =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY;

bool hasWildcard(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

bool sameChar(char a, char b, bool ignoreCase) {
    if (!ignoreCase)
        return a == b;
    return asciiLower(a) == asciiLower(b);
}

// "*" any run of characters, "?" one character; "*.*" is everything, as on Windows.
bool matchesPattern(std::string_view pattern, std::string_view name, bool ignoreCase) {
    if (pattern == "*.*")
        pattern = "*";
    std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || sameChar(pattern[p], name[n], ignoreCase))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// A Windows folder holds files and folders only: a FIFO, a device or a socket (also behind a
// link) is no entry of it.
bool isFileOrFolder(const fs::path& host) {
    struct stat st {};
    return stat(host.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode));
}

bool wanted(const fs::path& host, DWORD entryBits, DWORD asked) {
    return entryBits != INVALID_FILE_ATTRIBUTES && (entryBits & kOnlyWhenAsked & ~asked) == 0 &&
           isFileOrFolder(host);
}

// An entry the host cannot show (gone meanwhile, a broken link) is passed over; attributes
// the platform's store cannot give end the search with nothing found and the last error
// set, rather than a hidden file be taken for a normal one.
bool storeFailed(DWORD entryBits) {
    if (entryBits != INVALID_FILE_ATTRIBUTES)
        return false;
    DWORD error = GetLastError();
    return error == ERROR_FILE_CORRUPT || error == ERROR_IO_DEVICE;
}

std::vector<std::string> search(const MachinePath& path, DWORD attributes, bool firstOnly) {
    std::vector<std::string> found;
    const std::string_view pattern = path.windows();
    std::size_t cut = pattern.find_last_of("\\/");
    if (cut == std::string_view::npos && pattern.size() >= 2 && pattern[1] == ':')
        cut = 1; // "C:name" searches the drive's root
    std::string last(cut == std::string_view::npos ? pattern : pattern.substr(cut + 1));

    if (!last.empty() && !hasWildcard(last)) {
        if (wanted(path.host(), files::hostAttributes(path.host()), attributes))
            found.push_back(path.host().filename().string());
        return found;
    }
    // The pattern's host path is its folder's with the last part added: the folder was resolved
    // with the pattern.
    const fs::path folderHost = last.empty() ? path.host() : path.host().parent_path();
    if (last.empty())
        last = "*";
    DIR* dir = opendir(folderHost.c_str());
    if (!dir)
        return found;
    while (dirent* entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (!matchesPattern(last, name, path.caseInsensitive()))
            continue;
        const fs::path host = folderHost / entry->d_name;
        DWORD bits = files::hostAttributes(host);
        if (storeFailed(bits)) {
            found.clear();
            break;
        }
        if (!wanted(host, bits, attributes))
            continue;
        found.emplace_back(name);
        if (firstOnly)
            break;
    }
    closedir(dir);
    return found;
}

std::vector<std::string> search(std::string_view pattern, DWORD attributes, bool firstOnly) {
    auto path = MachinePath::find(pattern);
    if (!path)
        return {};
    return search(*path, attributes, firstOnly);
}

} // namespace

std::string Dir(std::string_view pattern, DWORD attributes) {
    auto path = MachinePath::find(pattern);
    return path ? Dir(*path, attributes) : std::string();
}

std::string Dir(const MachinePath& pattern, DWORD attributes) {
    if (pattern.windows().empty())
        return {};
    auto found = search(pattern, attributes, true);
    return found.empty() ? std::string() : found.front();
}

std::vector<std::string> DirEntries(std::string_view pattern, DWORD attributes) {
    if (pattern.empty())
        return {};
    return search(pattern, attributes, false);
}

} // namespace win
