/*
 * Turns Windows paths into host paths and back, and host errors into Win32 numbers. resolve splits
 * a path into a drive and parts, folds "." and "..", finds the drive's host folder and, on every
 * drive but Z:, matches each part against the disk without regard to case. A relative path is
 * first made full through WindowsPath of the current folder. MachinePath::find wraps that result,
 * and HostPath, the MachinePath constructor and ofHost all go through find.
 */
#include "files/Files.h"
#include "files/HostPaths.h"
#include "machine/Machine.h"
#include "machine/MachineSettings.h"

#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <system_error>
#include <vector>

namespace win {
namespace fs = std::filesystem;

namespace files {
namespace {

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// Empty parts are dropped, so repeated and trailing separators vanish: "\a\\b\" gives "a" and "b".
std::vector<std::string> splitParts(std::string_view path) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : path) {
        if (isSeparator(c)) {
            if (!current.empty())
                parts.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        parts.push_back(std::move(current));
    return parts;
}

// "." and ".." as Windows folds them: ".." never climbs above the drive's root.
std::vector<std::string> normalise(const std::vector<std::string>& parts) {
    std::vector<std::string> out;
    for (const auto& part : parts) {
        if (part == ".")
            continue;
        // A ".." with nothing left to remove is dropped, so "\a\..\..\b" folds to "b".
        if (part == "..") {
            if (!out.empty())
                out.pop_back();
            continue;
        }
        out.push_back(part);
    }
    return out;
}

// Z: and C: are fixed. Any other letter is mapped only through a non-empty "drive.<letter>"
// setting, which is taken as the host folder.
std::optional<fs::path> driveRoot(char drive) {
    if (drive == 'Z')
        return fs::path("/");
    if (drive == 'C')
        return machine::driveC();
    std::string mapped = machine::setting(std::string("drive.") + drive);
    if (mapped.empty())
        return std::nullopt;
    return fs::path(mapped);
}

// The entry of `folder` spelled like `name` but for case, or "" when there is none.
std::string findIgnoringCase(const fs::path& folder, const std::string& name) {
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return {};
    std::string found;
    // Entries are taken in the order readdir lists them, so where the host holds two names that
    // differ only in case, the first one listed wins.
    while (dirent* entry = readdir(dir)) {
        if (equalsIgnoringCase(entry->d_name, name)) {
            found = entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

// Each part takes the spelling the disk has; from the first part not on disk on, the
// spelling given, so that new files get the case the caller wrote.
fs::path matchIgnoringCase(fs::path current, const std::vector<std::string>& parts) {
    bool onDisk = true;
    for (const auto& part : parts) {
        if (onDisk) {
            fs::path exact = current / part;
            struct stat st;
            // The exact spelling is tried first and wins. lstat also finds a link whose target is
            // missing. Only ENOENT leads to the case search; any other failure ends the matching,
            // and the remaining parts keep the spelling given.
            if (lstat(exact.c_str(), &st) == 0) {
                current = std::move(exact);
                continue;
            }
            if (errno == ENOENT) {
                std::string spelled = findIgnoringCase(current, part);
                if (!spelled.empty()) {
                    current /= spelled;
                    continue;
                }
            }
            onDisk = false;
        }
        current /= part;
    }
    return current;
}

struct HostFile {
    fs::path host;
    bool caseInsensitive = false;
};

std::optional<HostFile> resolve(std::string_view windowsPath) {
    // The host would cut the name at a zero byte and name another file.
    if (windowsPath.find('\0') != std::string_view::npos)
        return std::nullopt;
    char drive = 'Z';
    std::string_view rest = windowsPath;
    if (rest.size() >= 2 && std::isalpha(static_cast<unsigned char>(rest[0])) && rest[1] == ':') {
        drive = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
        rest.remove_prefix(2);
    } else if (rest.size() >= 2 && isSeparator(rest[0]) && isSeparator(rest[1])) {
        return std::nullopt; // network paths are not mapped
    } else if (rest.empty() || !isSeparator(rest[0])) {
        // Relative to the current folder, wherever on the machine that lies.
        std::error_code ec;
        fs::path cwd = fs::current_path(ec);
        if (ec)
            return std::nullopt;
        // The current folder becomes a drive path and the joined path is resolved again: with the
        // current folder /tmp/w, "a.doc" becomes "Z:\tmp\w\a.doc", and then /tmp/w/a.doc.
        std::string base = WindowsPath(cwd);
        return resolve(base + "\\" + std::string(rest));
    }
    // "Z:name" is relative to the current folder, Z: being the current drive.
    if (drive == 'Z' && !rest.empty() && !isSeparator(rest[0]))
        return resolve(std::string(rest));

    auto root = driveRoot(drive);
    if (!root)
        return std::nullopt;
    auto parts = normalise(splitParts(rest));
    HostFile resolved;
    resolved.caseInsensitive = drive != 'Z';
    if (resolved.caseInsensitive) {
        resolved.host = matchIgnoringCase(*root, parts);
    } else {
        resolved.host = *root;
        for (const auto& part : parts)
            resolved.host /= part;
    }
    return resolved;
}

} // namespace

DWORD win32ErrorFor(int error, const fs::path& host) {
    switch (error) {
    case 0:
        return ERROR_SUCCESS;
    // The parent is checked to tell a missing folder from a missing file. /a/b/c.doc with /a/b
    // absent gives ERROR_PATH_NOT_FOUND; a bare name, which has no parent, gives
    // ERROR_FILE_NOT_FOUND.
    case ENOENT: {
        struct stat st;
        fs::path parent = host.parent_path();
        if (!parent.empty() && stat(parent.c_str(), &st) != 0)
            return ERROR_PATH_NOT_FOUND;
        return ERROR_FILE_NOT_FOUND;
    }
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EEXIST:
    case ENOTEMPTY:
        return ERROR_ALREADY_EXISTS;
    case ENAMETOOLONG:
        return ERROR_INVALID_NAME;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EWOULDBLOCK:
        return ERROR_SHARING_VIOLATION;
    default:
        return ERROR_ACCESS_DENIED;
    }
}

} // namespace files

UnmappedPath::UnmappedPath(std::string windowsPath)
    : std::runtime_error(windowsPath + " is on no drive of this machine"),
      windowsPath_(std::move(windowsPath)) {}

// The constructor runs find, so both resolve by one set of rules, and it throws exactly where find
// gives nothing.
MachinePath::MachinePath(std::string_view windowsPath) {
    auto found = find(windowsPath);
    if (!found)
        throw UnmappedPath(std::string(windowsPath));
    *this = std::move(*found);
}

std::optional<MachinePath> MachinePath::find(std::string_view windowsPath) {
    auto resolved = files::resolve(windowsPath);
    if (!resolved)
        return std::nullopt;
    MachinePath path;
    path.windows_ = std::string(windowsPath);
    path.host_ = std::move(resolved->host);
    path.caseInsensitive_ = resolved->caseInsensitive;
    return path;
}

// The host path is turned into a drive path and resolved again, so the host path is matched again
// on that drive.
MachinePath MachinePath::ofHost(const fs::path& host) {
    return MachinePath(WindowsPath(host));
}

std::optional<fs::path> HostPath(std::string_view windowsPath) {
    auto path = MachinePath::find(windowsPath);
    if (!path)
        return std::nullopt;
    return path->host();
}

bool IsFullPath(std::string_view windowsPath) {
    const std::string_view p = windowsPath;
    // "C:\x" is full, while "C:x" and "C:" are not. Otherwise only a leading separator counts,
    // which takes in both "\x" and "\\server\x".
    if (p.size() >= 3 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':')
        return files::isSeparator(p[2]);
    return !p.empty() && files::isSeparator(p[0]);
}

bool SameEntry(const MachinePath& a, const MachinePath& b) {
    auto entry = [](const fs::path& host) {
        std::error_code ec;
        // Only the folder is made canonical, so links on the way are followed but a link in the
        // last name is not. A link and its target are therefore different entries, just as a
        // rename over the link replaces the link. When canonicalising fails, the folder is only
        // folded lexically.
        fs::path folder = fs::weakly_canonical(host.parent_path(), ec);
        if (ec)
            folder = host.parent_path().lexically_normal();
        return (folder / host.filename()).string();
    };
    // Where case does not count, a name not yet on disk is the one the other will find.
    if (a.caseInsensitive() && b.caseInsensitive())
        return equalsIgnoringCase(entry(a.host()), entry(b.host()));
    return entry(a.host()) == entry(b.host());
}

std::string WindowsPath(const fs::path& hostPath) {
    std::error_code ec;
    fs::path absolute = hostPath.is_absolute() ? hostPath : fs::current_path(ec) / hostPath;
    absolute = absolute.lexically_normal();
    fs::path driveC = machine::driveC().lexically_normal();

    // A host path under drive_c gives a relative path that does not start with "..". With drive_c
    // at /m/drive_c, /m/drive_c/WINDOWS gives "C:\WINDOWS". /etc/x gives "../../etc/x" and so
    // falls to Z:, taking its parts from the root: "Z:\etc\x".
    auto relative = absolute.lexically_relative(driveC);
    bool underC = !relative.empty() && *relative.begin() != "..";
    std::string out = underC ? "C:" : "Z:";
    const fs::path& rest = underC ? relative : absolute.relative_path();
    for (const auto& part : rest) {
        if (part.empty() || part == ".")
            continue;
        out += '\\';
        out += part.string();
    }
    // A drive's root on its own, such as drive_c itself (relative ".") or "/", has no parts left
    // and becomes "C:\" or "Z:\".
    if (out.size() == 2)
        out += '\\';
    return out;
}

} // namespace win
