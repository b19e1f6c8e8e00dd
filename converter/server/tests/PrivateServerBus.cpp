/*
 * Brings up one test machine and one private session bus per test process, registers ZintorLib
 * there and holds one server object until TearDown, which releases it before ending the bus and
 * then the machine.
 */
#include "PrivateServerBus.h"

#include "automation/CreateObject.h"
#include "msgloop/MessageLoop.h"

#include <QProcess>

namespace zintor::test {

namespace {

// The static driveC() reads this copy, which SetUp fills.
std::filesystem::path gDriveC;

} // namespace

void PrivateServerBus::SetUp() {
    machine_ = std::make_unique<zq::test::TestMachine>();
    gDriveC = machine_->driveC();
    // The bus reads activation files from the machine's own data folder.
    ASSERT_TRUE(bus_.start(machine_->path() / "xdg-data")) << bus_.error();
    bus_.makeSessionBus();
    win::EnsureMessageLoop();

    const int registered = QProcess::execute(ZQ_ZINTORLIB_PATH, {"--regserver"});
    ASSERT_EQ(registered, 0) << "ZintorLib --regserver failed";
    keeper_ = win::automation::CreateObject("ZintorLib.cZintorConverter");
}

void PrivateServerBus::TearDown() {
    keeper_.reset();
    bus_.end();
    machine_.reset();
}

std::filesystem::path PrivateServerBus::driveC() {
    return gDriveC;
}

} // namespace zintor::test
