#include "printer/ProductLog.h"

#include "files/Files.h"

#include <ctime>
#include <fstream>
#include <string>

namespace zq::printer {

void ProductLog::write(std::string_view line) const {
    auto host = win::HostPath(path_);
    if (!host)
        return;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S ", &local);
    std::ofstream out(*host, std::ios::app | std::ios::binary);
    // One event, one line, whatever a document name holds.
    std::string text(line);
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    out << stamp << text << '\n';
}

} // namespace zq::printer
