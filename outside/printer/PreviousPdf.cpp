#include "printer/PreviousPdf.h"

#include "files/Files.h"
#include "printer/ProductLayout.h"

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace zq::printer {

std::optional<std::string> readPreviousPdf(const ProductLayout& layout) {
    auto host = win::HostPath(layout.stateFile());
    if (!host)
        return std::nullopt;
    std::ifstream in(*host);
    std::string line;
    if (!std::getline(in, line) || line.empty())
        return std::nullopt;
    return line;
}

void writePreviousPdf(const ProductLayout& layout, const std::string& windowsPath) {
    auto host = win::HostPath(layout.stateFile());
    if (!host)
        return;
    // Written beside and renamed, so a reader never sees half a line.
    std::filesystem::path temp;
    const int fd = win::CreateFileBeside(*host, 0600, &temp);
    if (fd < 0)
        return;
    const std::string line = windowsPath + "\n";
    const bool written = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    if (close(fd) == 0 && written && rename(temp.c_str(), host->c_str()) == 0)
        return;
    unlink(temp.c_str());
}

} // namespace zq::printer
