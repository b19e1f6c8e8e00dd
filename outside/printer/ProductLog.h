#pragma once

// The printer product's own log: one timestamped line per event, appended, never rotated.

#include <string>
#include <string_view>

namespace zq::printer {

class ProductLog {
public:
    explicit ProductLog(std::string windowsPath) : path_(std::move(windowsPath)) {}
    // Losing a line must never stop a job, so failures to write are ignored.
    void write(std::string_view line) const;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

} // namespace zq::printer
