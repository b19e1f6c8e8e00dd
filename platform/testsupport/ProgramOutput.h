#pragma once

// Programs a test asks about what it made (pdfinfo, pdftotext), run without a shell.

#include <filesystem>
#include <string>
#include <vector>

namespace zq::test {

// The program's standard output; empty when it cannot start, fails, is killed or outlasts
// 30 seconds (it is ended then).
std::string ProgramOutput(const std::string& program, const std::vector<std::string>& arguments);

// The page count of a PDF (a host path) as pdfinfo reads it; -1 when it is no readable PDF.
int PdfPageCount(const std::filesystem::path& pdf);

} // namespace zq::test
