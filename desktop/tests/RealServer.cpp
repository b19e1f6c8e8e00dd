#include "RealServer.h"

#include "msgloop/MessageLoop.h"
#include "printer/testing/PrinterInstallation.h"
#include "registry/Registry.h"
#include "spooler/PrintQueue.h"

#include <chrono>
#include <cstdlib>

namespace lumatro::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

void RealServer::SetUp() {
    machine_ = std::make_unique<zq::test::TestMachine>();
    win::EnsureMessageLoop();
    const auto data = machine_->path() / "xdg-data";
    fs::create_directories(data);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    ASSERT_NO_FATAL_FAILURE(zq::printer::test::installProductAndPrinter());
    // A broken road fails within a test's bound rather than after the default wait.
    win::registry::writeString(win::HKEY_CURRENT_USER, "Software\\Quenlow\\DLLs\\ZintorLib",
                               "EndConvertTimeout", "60");
    ASSERT_EQ(QProcess::execute(ZQ_ZINTORLIB_PATH, {"--regserver"}), 0);
    if (withOffice_) {
        ASSERT_EQ(QProcess::execute(ZQ_OFFICE_SERVER, {"--regserver"}), 0);
    }
    bus_ = std::make_unique<QProcess>();
    bus_->start("dbus-daemon", {QString("--config-file=") + ZQ_DBUS_SESSION_CONFIG, "--nofork",
                                "--print-address=1"});
    ASSERT_TRUE(bus_->waitForStarted(5000));
    while (!bus_->canReadLine())
        ASSERT_TRUE(bus_->waitForReadyRead(5000)) << "dbus-daemon gave no address";
    setenv("DBUS_SESSION_BUS_ADDRESS", bus_->readLine().trimmed().constData(), 1);
}

void RealServer::TearDown() {
    win::spooler::EndSpoolerProcess(10s);
    // The servers end with their last object and their bus.
    if (bus_) {
        bus_->terminate();
        bus_->waitForFinished(5000);
    }
    machine_.reset();
}

} // namespace lumatro::test
