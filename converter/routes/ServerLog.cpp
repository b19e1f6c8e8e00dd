#include "routes/ServerLog.h"

#include "system/MachineLog.h"

#include <ctime>
#include <string>

namespace zintor {

void LogServerEvent(std::string_view text) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    win::host::appendMachineLine(kServerLogName, std::string(stamp) + " " + std::string(text));
}

} // namespace zintor
