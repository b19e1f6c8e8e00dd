#include "BatchClient.h"

#include "interface/ZintorLib.h"
#include "msgloop/MessageLoop.h"

#include <fstream>
#include <gtest/gtest.h>

namespace zintor::test {

win::DWORD recordBatchEvents(const win::automation::DispatchPtr& target, Seen& seen) {
    auto sink = win::automation::EventSink::create(zintor::cZintorConverterEvents());
    sink->on("BatchStarted", [&seen] { seen.push_back("BatchStarted"); });
    sink->on("BatchTerminated", [&seen] { seen.push_back("BatchTerminated"); });
    return target->connectionPoint()->Advise(sink);
}

std::string makeDocument(const std::filesystem::path& driveC, const std::string& name) {
    std::filesystem::create_directories(driveC / "docs");
    std::ofstream(driveC / "docs" / name) << "x";
    return "C:\\docs\\" + name;
}

win::HRESULT failureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const win::ComError& e) {
        EXPECT_FALSE(e.description().empty());
        return e.code();
    }
    return win::S_OK;
}

void serveUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < until)
        win::WaitMessage(std::chrono::milliseconds(50));
}

} // namespace zintor::test
