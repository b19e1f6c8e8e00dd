#pragma once

// Out-of-process tests run on a D-Bus session bus of their own, so that they can run in
// parallel with each other: main() starts the test executable again under
// dbus-run-session, with a private XDG_DATA_HOME whose services folder the bus reads.

namespace zq::test {

// Call first in main(); returns only in the process that runs the tests (or when the tests
// are only listed), with the bus in place.
void runOnPrivateBus(int argc, char** argv);
// Removes the private data folder; call before main() returns.
void leavePrivateBus();

} // namespace zq::test
