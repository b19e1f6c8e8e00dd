#pragma once

// The product remembers the destination of its last job, so that a job with "Combine
// Documents" can append to the PDF there.

#include <optional>
#include <string>

namespace zq::printer {

class ProductLayout;

std::optional<std::string> readPreviousPdf(const ProductLayout& layout);
void writePreviousPdf(const ProductLayout& layout, const std::string& windowsPath);

} // namespace zq::printer
