/*
 * Gives each office profile its starting content. A missing profile is copied from a shared
 * template folder beside it; without one, it gets only a registry file that removes the listed
 * remote content providers. After a first start has made a profile, KeepAsTemplate saves it as
 * that template, so later profiles start from a copy.
 */
#include "office/OfficeProfile.h"

#include <fstream>

namespace zq::office {

namespace {

// The content providers of remote schemes, as the office's own configuration names them.
constexpr const char* kRemoteProviders[] = {"Provider3",   "Provider4",  "Provider4a",
                                            "Provider6",   "Provider12", "Provider12a",
                                            "Provider12b", "Provider43"};

// One remove item per listed provider, all under the same configuration path.
std::string settings() {
    std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
)";
    for (const char* provider : kRemoteProviders) {
        xml += "<item oor:path=\"/org.openoffice.ucb.Configuration/ContentProviders/Local/"
               "SecondaryKeys/Office/ProviderData\"><node oor:name=\"";
        xml += provider;
        xml += "\" oor:op=\"remove\"/></item>\n";
    }
    return xml + "</oor:items>\n";
}

} // namespace

std::filesystem::path ProfileTemplateFor(const std::filesystem::path& profile) {
    return profile.parent_path() / "profile-template";
}

void PrepareProfile(const std::filesystem::path& profile) {
    namespace fs = std::filesystem;
    std::error_code error;
    // An existing profile is kept as it is.
    if (fs::exists(profile, error))
        return;
    const fs::path made = ProfileTemplateFor(profile);
    if (fs::is_directory(made, error)) {
        fs::copy(made, profile, fs::copy_options::recursive, error);
        if (!error)
            return;
        // A half-made copy is dropped, and a bare profile is made below instead.
        fs::remove_all(profile, error);
    }
    const auto file = profile / "user" / "registrymodifications.xcu";
    fs::create_directories(file.parent_path(), error);
    std::ofstream(file, std::ios::binary) << settings();
}

void KeepAsTemplate(const std::filesystem::path& profile) {
    namespace fs = std::filesystem;
    const fs::path made = ProfileTemplateFor(profile);
    // Made aside and renamed, so that no office ever copies half a template.
    const fs::path aside = made.string() + "." + profile.filename().string();
    std::error_code error;
    fs::remove_all(aside, error);
    fs::copy(profile, aside, fs::copy_options::recursive, error);
    if (error) {
        fs::remove_all(aside, error);
        return;
    }
    // Rename does not replace a non-empty folder, so the old template goes first. Until the
    // rename, PrepareProfile finds no template and makes a bare profile.
    fs::remove_all(made, error);
    fs::rename(aside, made, error);
    if (error)
        fs::remove_all(aside, error);
}

} // namespace zq::office
