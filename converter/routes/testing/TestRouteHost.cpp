/*
 * Builds the test server in the constructor. Headless message boxes and the message loop are set
 * up first. Then the registry component is opened on the server key, the settings file is written
 * with Combine Documents off, and the settings are filled. The PrinterSettingsFile is made last,
 * over the registry and the settings it refers to.
 */
#include "routes/testing/TestRouteHost.h"

#include "core/ServerKeys.h"
#include "files/Files.h"
#include "inifile/zqIniFile.h"
#include "msgloop/MessageLoop.h"

namespace zq::fake {

TestRouteHost::TestRouteHost(std::int32_t errGestion) {
    win::SetMessageBoxBackend(&boxes);
    win::EnsureMessageLoop();
    text.LoadLanguage("english");
    errors.gestion = errGestion;
    registry = win::zqRegistry::create();
    registry->OpenKey(static_cast<win::LONG>(win::HKEY_CURRENT_USER), zintor::kServerKey, 1);
    win::CreateDirectory("C:\\ZINTOR");
    win::CreateDirectory("C:\\ZINTOR\\res");
    win::WriteWholeFile(kSettingsPath, "[Parameters]\r\nCombine Documents=0\r\n");
    settings.SettingsPath = kSettingsPath;
    settings.FullInstalled = true;
    settings.Parameters.SetDatas(zintor::kDefaultConversionParameters);
    file = std::make_unique<zintor::PrinterSettingsFile>(*registry, settings);
}

TestRouteHost::~TestRouteHost() {
    // The Office objects are released while the headless boxes are still the backend, before it is
    // cleared.
    word.reset();
    excel.reset();
    powerpoint.reset();
    win::SetMessageBoxBackend(nullptr);
}

bool TestRouteHost::SavePrinterSettings() {
    // Every call is counted, failing ones too. With failSavesFrom 2, the first save writes the
    // file and the second and later ones return false without writing.
    ++saves;
    if (failSavesFrom >= 0 && saves >= failSavesFrom)
        return false;
    return file->SavePrinterSettings();
}

std::string TestRouteHost::Value(const std::string& name) {
    return registry->ReadValue(name, "");
}

std::string TestRouteHost::SettingsKey(const std::string& key) {
    // A fresh component loads the file on each call, so it reports what is on disk now rather than
    // the settings in memory.
    auto ini = win::zqIniFile::create();
    ini->LoadFile(kSettingsPath);
    return ini->ReadKey(key, zintor::kSettingsSection);
}

} // namespace zq::fake
