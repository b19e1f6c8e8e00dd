#pragma once

// Putting a finished PDF at its destination: written to a temporary file beside it and
// renamed over it, so the destination only ever holds a whole PDF.

#include <filesystem>
#include <optional>
#include <string>

namespace zq::printer {

// Copies pdf to destination, or, with a previous PDF, writes the previous PDF's pages
// followed by pdf's (qpdf). On failure the destination is as it was and *error says why.
bool placePdf(const std::filesystem::path& pdf, const std::filesystem::path& destination,
              const std::optional<std::filesystem::path>& previous, std::string* error);

} // namespace zq::printer
