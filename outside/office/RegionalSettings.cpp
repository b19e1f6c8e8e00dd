#include "office/RegionalSettings.h"

#include "registry/Registry.h"

#include <cstdlib>

namespace zq::office {

namespace {

struct KnownLocale {
    std::uint32_t lcid;
    const char* name; // language_COUNTRY, as host locales spell it
    bool decimalComma;
};

// Where the decimal separator is a comma, the list separator is a semicolon.
constexpr KnownLocale kLocales[] = {
    {0x0409, "en_US", false}, {0x0809, "en_GB", false}, {0x0C09, "en_AU", false},
    {0x1009, "en_CA", false}, {0x1409, "en_NZ", false}, {0x1809, "en_IE", false},
    {0x040C, "fr_FR", true},  {0x080C, "fr_BE", true},  {0x0C0C, "fr_CA", true},
    {0x100C, "fr_CH", false}, {0x140C, "fr_LU", true},  {0x0407, "de_DE", true},
    {0x0C07, "de_AT", true},  {0x0807, "de_CH", false}, {0x1007, "de_LU", true},
    {0x0410, "it_IT", true},  {0x0810, "it_CH", false}, {0x0C0A, "es_ES", true},
    {0x080A, "es_MX", false}, {0x2C0A, "es_AR", true},  {0x0816, "pt_PT", true},
    {0x0416, "pt_BR", true},  {0x0413, "nl_NL", true},  {0x0813, "nl_BE", true},
    {0x041D, "sv_SE", true},  {0x0406, "da_DK", true},  {0x0414, "nb_NO", true},
    {0x040B, "fi_FI", true},  {0x0415, "pl_PL", true},  {0x0405, "cs_CZ", true},
    {0x041B, "sk_SK", true},  {0x040E, "hu_HU", true},  {0x0419, "ru_RU", true},
    {0x0422, "uk_UA", true},  {0x041F, "tr_TR", true},  {0x0408, "el_GR", true},
    {0x0418, "ro_RO", true},  {0x0411, "ja_JP", false}, {0x0804, "zh_CN", false},
    {0x0404, "zh_TW", false}, {0x0412, "ko_KR", false},
};

constexpr const char* kInternational = "Control Panel\\International";
constexpr const char* kCodePage = "SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage";

std::string hostLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return value;
    }
    return {};
}

} // namespace

UserLocale LocaleDefaults(std::uint32_t lcid) {
    UserLocale locale;
    locale.lcid = lcid;
    for (const KnownLocale& known : kLocales) {
        if (known.lcid == lcid && known.decimalComma) {
            locale.listSeparator = ";";
            locale.decimalSeparator = ",";
        }
    }
    return locale;
}

std::uint32_t LcidOfHostLocale(std::string_view name) {
    // "de_DE.UTF-8@euro": language and country only.
    name = name.substr(0, name.find_first_of(".@"));
    const std::string_view language = name.substr(0, name.find('_'));
    const KnownLocale* first = nullptr;
    for (const KnownLocale& known : kLocales) {
        const std::string_view knownName = known.name;
        if (knownName == name)
            return known.lcid;
        if (!first && knownName.substr(0, knownName.find('_')) == language)
            first = &known;
    }
    return first ? first->lcid : 0x0409;
}

UserLocale CurrentUserLocale() {
    std::string text;
    std::uint32_t lcid = 0;
    if (win::registry::readString(win::HKEY_CURRENT_USER, kInternational, "Locale", &text))
        lcid = static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
    if (lcid == 0)
        lcid = LcidOfHostLocale(hostLocaleName());
    UserLocale locale = LocaleDefaults(lcid);
    // The user's own choices in the control panel win over the locale's.
    if (win::registry::readString(win::HKEY_CURRENT_USER, kInternational, "sList", &text) &&
        !text.empty())
        locale.listSeparator = text;
    if (win::registry::readString(win::HKEY_CURRENT_USER, kInternational, "sDecimal", &text) &&
        !text.empty())
        locale.decimalSeparator = text;
    return locale;
}

unsigned AnsiCodePage() {
    std::string text;
    if (win::registry::readString(win::HKEY_LOCAL_MACHINE, kCodePage, "ACP", &text)) {
        const unsigned long page = std::strtoul(text.c_str(), nullptr, 10);
        if (page != 0)
            return static_cast<unsigned>(page);
    }
    return 1252;
}

} // namespace zq::office
