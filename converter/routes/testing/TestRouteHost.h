#pragma once

// A server as the routes see it, on a test machine of its own: English texts, the error
// state, the registry component on the server's key, a settings file at the default place
// that the product is taken to be installed with, the headless message boxes.

#include "registry/zqRegistry.h"
#include "routes/PrinterSettingsFile.h"
#include "routes/RouteHost.h"
#include "testsupport/TestMachine.h"
#include "ui/MessageBox.h"

#include <functional>
#include <memory>
#include <string>

namespace zq::fake {

inline constexpr const char* kSettingsPath = "C:\\ZINTOR\\res\\zintor.ini";

class TestRouteHost : public zintor::RouteHost {
public:
    explicit TestRouteHost(std::int32_t errGestion = zintor::AppMsgBox);
    ~TestRouteHost() override;

    const zintor::DllText& Text() const override { return text; }
    zintor::ErrorState& Errors() override { return errors; }
    win::zqRegistry& Registry() override { return *registry; }
    zintor::PrinterSettings& Settings() override { return settings; }
    bool SavePrinterSettings() override;

    win::automation::DispatchPtr& WordApp() override { return word; }
    win::automation::DispatchPtr& ExcelApp() override { return excel; }
    win::automation::DispatchPtr& PowerpointApp() override { return powerpoint; }
    void DeletePrinterJobs() override { ++jobDeletions; }
    std::optional<std::vector<std::uint32_t>> PrinterJobs() override {
        return printerJobs ? printerJobs() : std::nullopt;
    }

    // The server key's value, or a key of the settings file as it is on disk now.
    std::string Value(const std::string& name);
    std::string SettingsKey(const std::string& key);

    zq::test::TestMachine machine;
    win::HeadlessMessageBoxes boxes;
    zintor::DllText text;
    zintor::ErrorState errors;
    std::unique_ptr<win::zqRegistry> registry;
    zintor::PrinterSettings settings;
    std::unique_ptr<zintor::PrinterSettingsFile> file;
    win::automation::DispatchPtr word;
    win::automation::DispatchPtr excel;
    win::automation::DispatchPtr powerpoint;
    int saves = 0;
    int jobDeletions = 0;
    // The printer's queue as a test plays it; without one the queue cannot be looked at, so
    // the jobs never end unless the end-process program says they did.
    std::function<std::optional<std::vector<std::uint32_t>>()> printerJobs;
    // Saves from this one on return false.
    int failSavesFrom = -1;
};

} // namespace zq::fake
