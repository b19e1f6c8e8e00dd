#pragma once

// The profile folders of our offices. Each starts with settings of ours: nothing is ever
// fetched from the network (the http, https, WebDAV, FTP and CMIS content providers are
// removed, so a web page's remote images and scripts stay where they are, while a saved
// page's local ones load). A profile the office has just made is kept as the machine's
// template and copied for the next office, which then starts without making its own.

#include <filesystem>

namespace zq::office {

// The template beside the profiles of `profile`'s folder.
std::filesystem::path ProfileTemplateFor(const std::filesystem::path& profile);

// Creates the profile folder when missing: a copy of the template when there is one, else a
// folder holding only those settings.
void PrepareProfile(const std::filesystem::path& profile);

// Keeps `profile`, which the office has just made, as the template (in place of an older one).
void KeepAsTemplate(const std::filesystem::path& profile);

} // namespace zq::office
