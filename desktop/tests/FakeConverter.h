#pragma once

// A conversion server object in the test process, registered under the server's class
// identifier, so that the window's creation finds it first. It answers what the window asks
// for, logs every call in order, and raises the server's events when a test says so.

#include "automation/Dispatch.h"
#include "interface/ZintorLib.h"
#include "machine/ComError.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lumatro::test {

class FakeConverter : public win::automation::DispatchObject {
public:
    FakeConverter();

    bool fullInstalled = true;
    std::string language = "english";
    // The extension lists, as the server's own.
    std::vector<std::string> wordExtensions{"doc"};
    std::vector<std::string> excelExtensions{"xls", "csv"};
    std::vector<std::string> powerpointExtensions{"ppt", "pps"};
    std::vector<std::string> validExtensions{"doc",  "rtf", "txt", "htm", "html",
                                             "xhtm", "xls", "csv", "ppt", "pps"};
    zintor::ZintorConverterError errType = zintor::NoError;
    std::string errLibelle;
    // A call that fails, with the error it fails with.
    std::string failingCall;
    win::HRESULT failure = win::E_FAIL;
    std::string failureText = "The call failed";

    // "Language=french", "QualityList", "FullInstalled", "Quality=3", "AddFile=a|",
    // "ConvertListOfFile=a;b||false", "StartBatch", "IsValidFile=a", ...
    std::vector<std::string> calls;
    // The batch calls only (options, list and start), from the last Quality on.
    std::vector<std::string> batchCalls() const;
    // Runs at each call, before it is answered (to look at the window meanwhile).
    std::function<void(const std::string& call)> onCall;

    // Raises an event on the connected sinks (the window's handlers).
    void raise(const win::automation::MethodId& event,
               std::vector<win::automation::Variant> args = {});
    void endConvertion(const std::string& src, const std::string& dst, bool ok);

private:
    void log(const std::string& call);
};

} // namespace lumatro::test
