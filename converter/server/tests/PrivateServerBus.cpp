#include "PrivateServerBus.h"

#include "automation/CreateObject.h"
#include "msgloop/MessageLoop.h"

#include <cstdlib>

namespace zintor::test {

namespace {

std::filesystem::path gDriveC;
std::string gAddress;

} // namespace

void PrivateServerBus::SetUp() {
    machine_ = std::make_unique<zq::test::TestMachine>();
    gDriveC = machine_->driveC();
    // The bus looks for activation files under XDG_DATA_HOME: one of this machine's own.
    const auto data = machine_->path() / "xdg-data";
    std::filesystem::create_directories(data);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    win::EnsureMessageLoop();

    const int registered = QProcess::execute(ZQ_ZINTORLIB_PATH, {"--regserver"});
    ASSERT_EQ(registered, 0) << "ZintorLib --regserver failed";

    daemon_ = std::make_unique<QProcess>();
    daemon_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    daemon_->start("dbus-daemon", {QString("--config-file=") + ZQ_DBUS_SESSION_CONFIG, "--nofork",
                                   "--print-address=1"});
    ASSERT_TRUE(daemon_->waitForStarted(5000)) << "cannot start dbus-daemon";
    while (!daemon_->canReadLine()) {
        ASSERT_TRUE(daemon_->waitForReadyRead(5000)) << "dbus-daemon gave no address";
    }
    gAddress = daemon_->readLine().trimmed().toStdString();
    setenv("DBUS_SESSION_BUS_ADDRESS", gAddress.c_str(), 1);
    keeper_ = win::automation::CreateObject("ZintorLib.cZintorConverter");
}

void PrivateServerBus::TearDown() {
    keeper_.reset();
    if (daemon_) {
        daemon_->terminate();
        daemon_->waitForFinished(5000);
    }
    machine_.reset();
}

std::filesystem::path PrivateServerBus::driveC() {
    return gDriveC;
}

std::string PrivateServerBus::busAddress() {
    return gAddress;
}

} // namespace zintor::test
