#include "server/BatchProgress.h"

namespace zintor {

std::int16_t ProgressPercent(std::size_t done, std::size_t count) {
    if (count == 0 || done >= count)
        return 100;
    // done < count here, so done × 100 fits whenever count × 100 does; the list holds at
    // most 32767 entries, far below that.
    const std::uint64_t scaled = static_cast<std::uint64_t>(done) * 100u;
    std::uint64_t percent = scaled / count;
    const std::uint64_t twiceRest = 2u * (scaled % count);
    if (twiceRest > count || (twiceRest == count && percent % 2u == 1u))
        ++percent;
    return static_cast<std::int16_t>(percent);
}

} // namespace zintor
