#include "office/OfficeProfile.h"

#include <fstream>

namespace zq::office {

namespace {

// The content providers of remote schemes, as the office's own configuration names them.
constexpr const char* kRemoteProviders[] = {"Provider3",   "Provider4",  "Provider4a",
                                            "Provider6",   "Provider12", "Provider12a",
                                            "Provider12b", "Provider43"};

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

void PrepareProfile(const std::filesystem::path& profile) {
    const auto file = profile / "user" / "registrymodifications.xcu";
    std::error_code error;
    if (std::filesystem::exists(file, error)) {
        return;
    }
    std::filesystem::create_directories(file.parent_path(), error);
    std::ofstream(file, std::ios::binary) << settings();
}

} // namespace zq::office
