#pragma once

// The class the automation tests drive in-process, across processes and from Python.

#include "automation/Automation.h"

namespace zq::test {

const win::automation::TypeInfo& testObjectType();
const win::automation::TypeInfo& testObjectEvents();
win::automation::ClassInfo testObjectClass();
// True while a Run or a ScheduleWait of any test object raises its events.
bool testObjectsBusy();

inline constexpr const char* kTestProgId = "ZqAutomationTest.cTestObject";
inline constexpr const char* kTestClsid = "{6f1d2c3a-52b4-4c61-9a57-0e1f3b7d9a10}";
inline constexpr const char* kTestServerName = "ZqAutomationTest";
// How many member names the test objects of a process were asked for.
inline constexpr win::automation::ReadOnlyPropertyId kNameLookups{"NameLookups", 20};

} // namespace zq::test
