#pragma once

// Where a job's PDF goes: "Output File" when it is a full path; otherwise "Output Folder"
// (or the product's own folder) followed by the name and ".pdf".

#include <string>
#include <string_view>

namespace zq::printer {

struct PrinterSettings;
class ProductLayout;

// The Windows path of the job's PDF. A job without "Output File" takes the document's name,
// with the characters a file name cannot hold replaced.
std::string destinationFor(const PrinterSettings& settings, const ProductLayout& layout,
                           std::string_view documentName);

} // namespace zq::printer
