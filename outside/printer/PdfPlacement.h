#pragma once

// Putting a finished PDF at its destination: written to a new file of a random name beside
// it (never a file or link someone planted there) and renamed over it, so the destination
// only ever holds a whole PDF. Only its owner may read it.

#include <filesystem>
#include <optional>
#include <string>

namespace zq::printer {

// Copies pdf to destination, or, with a previous PDF, writes the previous PDF's pages
// followed by pdf's (qpdf, writing into pdf's folder). On failure the destination is as it
// was and *error says why.
bool placePdf(const std::filesystem::path& pdf, const std::filesystem::path& destination,
              const std::optional<std::filesystem::path>& previous, std::string* error);

} // namespace zq::printer
