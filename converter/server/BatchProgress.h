#pragma once

// The progress a batch reports after each file.

#include <cstddef>
#include <cstdint>

namespace zintor {

// done × 100 / count as the nearest integer, an exact half going to the even neighbour;
// never outside 0..100, whatever the counts (a list emptied under the batch reads 100).
std::int16_t ProgressPercent(std::size_t done, std::size_t count);

} // namespace zintor
