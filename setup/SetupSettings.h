#pragma once

// The printer product's web address and support e-mail address, as the setup program names
// them in its messages and driver record: the HKEY_LOCAL_MACHINE values "WebAddress" and
// "SupportEmail" of "Software\Zintor" when set, otherwise the product's own.

#include <string>

namespace setup {

inline constexpr const char* kDefaultWebAddress = "https://www.zintor.example/";
inline constexpr const char* kDefaultSupportEmail = "support@zintor.example";

std::string ProductWebAddress();
std::string SupportEmailAddress();

} // namespace setup
