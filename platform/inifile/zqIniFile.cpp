#include "inifile/zqIniFile.h"

#include "files/Files.h"
#include "inifile/IniDocument.h"
#include "machine/ComError.h"
#include "machine/Components.h"

namespace win {

std::unique_ptr<zqIniFile> zqIniFile::create() {
    if (!machine::componentAvailable("zqIniFile"))
        throw ComError(REGDB_E_CLASSNOTREG, "Class not registered");
    return std::unique_ptr<zqIniFile>(new zqIniFile());
}

zqIniFile::zqIniFile() : doc_(std::make_unique<IniDocument>()) {}

zqIniFile::~zqIniFile() = default;

LONG zqIniFile::LoadFile(const std::string& path) {
    auto content = ReadWholeFile(path, true);
    if (!content)
        return static_cast<LONG>(GetLastError() ? GetLastError() : ERROR_ACCESS_DENIED);
    *doc_ = IniDocument::parse(*content);
    return 0;
}

LONG zqIniFile::SaveFile(const std::string& path) {
    if (!WriteWholeFile(path, doc_->text()))
        return static_cast<LONG>(GetLastError() ? GetLastError() : ERROR_ACCESS_DENIED);
    return 0;
}

void zqIniFile::WriteKey(const std::string& key, const std::string& section,
                         const std::string& value) {
    if (!doc_->setValue(section, key, value))
        throw ComError(E_INVALIDARG, "Invalid procedure call or argument");
}

void zqIniFile::WriteKey(const std::string& key, const std::string& section, std::int16_t value) {
    WriteKey(key, section, std::to_string(value));
}

std::string zqIniFile::ReadKey(const std::string& key, const std::string& section) {
    return doc_->value(section, key).value_or(std::string());
}

} // namespace win
