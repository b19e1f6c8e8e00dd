#pragma once

// The machine's regional settings as Word and Excel read them when they open text: the
// user's locale with its list and decimal separators (HKEY_CURRENT_USER "Control
// Panel\International": "Locale", "sList", "sDecimal"), and the ANSI code page
// (HKEY_LOCAL_MACHINE "SYSTEM\CurrentControlSet\Control\Nls\CodePage", "ACP"). Without a
// "Locale" value the host's locale (LC_ALL, LC_NUMERIC, LANG) stands in for the user's.

#include <cstdint>
#include <string>
#include <string_view>

namespace zq::office {

struct UserLocale {
    std::uint32_t lcid = 0x0409;
    std::string listSeparator = ",";
    std::string decimalSeparator = ".";
};

// The separators a locale has by default (en-US's for a locale this table does not know).
UserLocale LocaleDefaults(std::uint32_t lcid);
// The locale a host locale name stands for ("de_DE.UTF-8", "fr_CA", "C"): en-US when unknown.
std::uint32_t LcidOfHostLocale(std::string_view name);

UserLocale CurrentUserLocale();
unsigned AnsiCodePage();

} // namespace zq::office
