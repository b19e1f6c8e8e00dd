/*
 * Provides client-side helpers for the converter tests: a sink that records batch start and end in
 * order, one-character documents on the test drive C, and a check that a raised error describes
 * itself.
 */
#include "BatchClient.h"

#include "interface/ZintorLib.h"
#include "testsupport/ComErrors.h"

#include <fstream>
#include <gtest/gtest.h>

namespace zintor::test {

// The sink's handlers capture seen by reference, so seen must outlive the advice.
win::DWORD recordBatchEvents(const win::automation::DispatchPtr& target, Seen& seen) {
    auto sink = win::automation::EventSink::create(zintor::cZintorConverterEvents());
    sink->on(events::BatchStarted, [&seen] { seen.push_back("BatchStarted"); });
    sink->on(events::BatchTerminated, [&seen] { seen.push_back("BatchTerminated"); });
    return target->connectionPoint()->Advise(sink);
}

// Creates the docs folder if needed and writes "x" under the host folder, but returns the path as
// a Windows client names it.
std::string makeDocument(const std::filesystem::path& driveC, const std::string& name) {
    std::filesystem::create_directories(driveC / "docs");
    std::ofstream(driveC / "docs" / name) << "x";
    return "C:\\docs\\" + name;
}

win::HRESULT failureOf(const std::function<void()>& call) {
    const win::ComError raised = zq::test::raisedBy(call);
    // A description is demanded only when something failed; S_OK skips the check.
    if (raised.code() != win::S_OK) {
        EXPECT_FALSE(raised.description().empty());
    }
    return raised.code();
}

} // namespace zintor::test
