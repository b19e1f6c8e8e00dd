// The automation tests' local server.

#include "TestObject.h"
#include "automation/LocalServer.h"

#include <chrono>

int main(int argc, char** argv) {
    win::automation::LocalServerInfo server{
        zq::test::kTestServerName, {zq::test::testObjectClass()}, std::chrono::seconds(10)};
    // SIGTERM lets a running Run raise its events to the end, then the server ends.
    server.stop = [] {};
    server.busy = zq::test::testObjectsBusy;
    return win::automation::RunLocalServer(argc, argv, server);
}
