#pragma once

// The framework's formatted strings: printf formats into a text of whatever length the
// result needs (numbers as "%lu" take an unsigned long).

#include <string>

namespace win {

std::string AfxFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace win
