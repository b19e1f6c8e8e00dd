#pragma once

// A route under test: fake Office, a host on its own machine, and an end-process program that
// reports each job as soon as it is printed.

#include "core/ServerKeys.h"
#include "routes/testing/FakeEndProcess.h"
#include "routes/testing/FakeOffice.h"
#include "routes/testing/TestRouteHost.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zq::fake {

struct RouteFixture : ::testing::Test {
    FakeOffice office;
    TestRouteHost host;
    FakeEndProcess endProcess{FakeEndProcess::Cue::AtPrintOut};
    // "EndConvert" and "Combine Documents" as each job found them when it was printed.
    std::vector<std::string> endConvertAtPrint;
    std::vector<std::string> combineAtPrint;
    std::vector<std::string> printed;

    void SetUp() override {
        // A wait that is not ended by the test ends here rather than hang.
        host.registry->SetValue(static_cast<win::LONG>(win::HKEY_CURRENT_USER), zintor::kServerKey,
                                1, "EndConvertTimeout", "5");
        host.registry->WriteValue("EndConvert", "TRUE", "");
        office.onPrintOut = [this](const std::string& what) {
            printed.push_back(what);
            endConvertAtPrint.push_back(host.Value("EndConvert"));
            combineAtPrint.push_back(host.SettingsKey("Combine Documents"));
            endProcess.JobPrinted();
        };
    }

    const std::vector<win::ShownMessageBox>& boxes() const { return host.boxes.shown(); }
};

} // namespace zq::fake
