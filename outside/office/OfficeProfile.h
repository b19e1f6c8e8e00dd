#pragma once

// The settings every office profile of ours starts with: nothing is ever fetched from the
// network (the http, https, WebDAV, FTP and CMIS content providers are removed, so a web
// page's remote images and scripts stay where they are, as a saved page's local ones load).

#include <filesystem>

namespace zq::office {

// Creates the profile folder with those settings when it is missing.
void PrepareProfile(const std::filesystem::path& profile);

} // namespace zq::office
