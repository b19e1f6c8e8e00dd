#pragma once

// A Windows path of this machine together with the host file it names (the rules in
// Files.h). A process makes one where a path reaches it (a call's argument, a settings file,
// a command line) and hands it on, so that every later step works on the same host file
// and none of them maps the path again by rules of its own. A path on no drive of the
// machine (an unmapped letter, a network path, a path holding a zero byte) makes no
// MachinePath: the error is UnmappedPath, whose text names the path.
//
//   const win::MachinePath document(src);        // throws UnmappedPath
//   open(document.host());  log(document.windows());
//   if (auto pdf = win::MachinePath::find(dst))  // nothing for an unmapped path
//       ...

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace win {

class UnmappedPath : public std::runtime_error {
public:
    // "<path> is on no drive of this machine".
    explicit UnmappedPath(std::string windowsPath);
    const std::string& windowsPath() const { return windowsPath_; }

private:
    std::string windowsPath_;
};

class MachinePath {
public:
    // Throws UnmappedPath.
    explicit MachinePath(std::string_view windowsPath);
    // Nothing where the constructor throws.
    static std::optional<MachinePath> find(std::string_view windowsPath);
    // A host file as the machine names it: C:\... under drive_c, Z:\... elsewhere.
    static MachinePath ofHost(const std::filesystem::path& host);

    // The path as it was given (a relative one stays relative; `host` is where it led).
    const std::string& windows() const { return windows_; }
    const std::filesystem::path& host() const { return host_; }
    // Names on its drive are matched without regard to case (every drive but Z:).
    bool caseInsensitive() const { return caseInsensitive_; }

private:
    MachinePath() = default;

    std::string windows_;
    std::filesystem::path host_;
    bool caseInsensitive_ = false;
};

} // namespace win
