/*
 * Reads a whole file in binary mode; a file that will not open streams nothing, so the result is
 * empty.
 */
#include "testsupport/ReadAll.h"

#include <fstream>
#include <sstream>

namespace zq::test {

std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace zq::test
