#include "inifile/ProfileFiles.h"

#include "files/Files.h"
#include "files/HostPaths.h"
#include "inifile/IniDocument.h"
#include "machine/FileUpdateLock.h"

#include <cctype>
#include <limits>

namespace win {

namespace {

// A bare file name lives in the Windows folder.
std::string profilePath(std::string_view fileName) {
    bool bare = fileName.find_first_of("\\/:") == std::string_view::npos;
    if (bare)
        return GetWindowsDirectory() + "\\" + std::string(fileName);
    return std::string(fileName);
}

// The lock of the file's read-modify-write. On a drive whose names ignore case, every
// spelling of a file that is not there yet is the same file, so the lock ignores case too.
std::optional<machine::FileUpdateLock> lockForUpdate(const std::string& path) {
    auto resolved = MachinePath::find(path);
    if (!resolved)
        return std::nullopt;
    const std::string host = resolved->host().string();
    return std::make_optional<machine::FileUpdateLock>(
        resolved->caseInsensitive() ? asciiLower(host) : host);
}

} // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::string_view fileName) {
    auto content = ReadWholeFile(profilePath(fileName));
    if (!content)
        return std::string(defaultValue);
    auto value = IniDocument::parse(*content).value(section, key);
    return value ? *value : std::string(defaultValue);
}

UINT GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                          std::string_view fileName) {
    auto content = ReadWholeFile(profilePath(fileName));
    auto value = content ? IniDocument::parse(*content).value(section, key) : std::nullopt;
    if (!value)
        return static_cast<UINT>(defaultValue);
    // The leading decimal number of the text; none, or a negative one, reads as 0.
    std::size_t i = value->find_first_not_of(" \t");
    if (i == std::string::npos || (*value)[i] == '-')
        return 0;
    if ((*value)[i] == '+')
        ++i;
    unsigned long long number = 0;
    for (; i < value->size() && std::isdigit(static_cast<unsigned char>((*value)[i])); ++i) {
        number = number * 10 + static_cast<unsigned>((*value)[i] - '0');
        if (number > std::numeric_limits<UINT>::max())
            return std::numeric_limits<UINT>::max();
    }
    return static_cast<UINT>(number);
}

BOOL WritePrivateProfileString(std::optional<std::string_view> section,
                               std::optional<std::string_view> key,
                               std::optional<std::string_view> value, std::string_view fileName) {
    // Nothing is cached: every call reads and writes the file, so a flush has nothing to do.
    if (!section && !key && !value)
        return TRUE;
    if (!section || !IniDocument::isValidSectionName(*section) ||
        (key && !IniDocument::isValidKeyName(*key)) ||
        (value && !IniDocument::isValidValue(*value))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string path = profilePath(fileName);
    // Writers of other keys of the file wait meanwhile, so that none loses another's change.
    auto lock = lockForUpdate(path);
    if (!lock) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (!lock->held()) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    auto content = ReadWholeFile(path);
    if (!content && GetLastError() != ERROR_FILE_NOT_FOUND)
        return FALSE;
    IniDocument doc = IniDocument::parse(content.value_or(std::string()));
    bool changed = true;
    if (!key)
        changed = doc.removeSection(*section);
    else if (!value)
        changed = doc.removeKey(*section, *key);
    else
        doc.setValue(*section, *key, *value);
    // Removing from a file that does not hold it leaves the file as it is (or absent).
    if (!changed)
        return TRUE;
    return WriteWholeFile(path, doc.text());
}

} // namespace win
