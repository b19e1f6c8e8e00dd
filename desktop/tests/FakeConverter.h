#pragma once

// A conversion server object in the test process, registered under the server's class
// identifier, so that the window's creation finds it first. It answers what the window's
// start asks for and logs every call in order.

#include "automation/Dispatch.h"

#include <functional>
#include <string>
#include <vector>

namespace lumatro::test {

class FakeConverter : public win::automation::DispatchObject {
public:
    FakeConverter();

    bool fullInstalled = true;
    std::string language = "english";
    std::vector<std::string> calls; // "Language=french", "QualityList", "FullInstalled", ...
    // Runs at each call, before it is answered (to look at the window meanwhile).
    std::function<void(const std::string& call)> onCall;

private:
    void log(const std::string& call);
};

} // namespace lumatro::test
