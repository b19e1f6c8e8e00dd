#include "printer/PreviousPdf.h"

#include "files/Files.h"
#include "printer/ProductLayout.h"

#include <fstream>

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
    auto temp = *host;
    temp += ".new";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << windowsPath << '\n';
        if (!out)
            return;
    }
    std::error_code ec;
    std::filesystem::rename(temp, *host, ec);
}

} // namespace zq::printer
