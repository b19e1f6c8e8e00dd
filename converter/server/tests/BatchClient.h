#pragma once

// What the converter's tests do as its client, in this process or across processes: documents
// to hand it, its errors, its batch events and the wait for them.

#include "automation/Automation.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zintor::test {

using Seen = std::vector<std::string>;

// Records BatchStarted and BatchTerminated into seen, in the order they come; the cookie.
win::DWORD recordBatchEvents(const win::automation::DispatchPtr& target, Seen& seen);

// A small file C:\docs\<name> on the machine whose drive C is driveC; its Windows path.
std::string makeDocument(const std::filesystem::path& driveC, const std::string& name);

// The code of the error the call raised, which must say what went wrong; S_OK if none.
win::HRESULT failureOf(const std::function<void()>& call);

} // namespace zintor::test
