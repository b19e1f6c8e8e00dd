#include "RealServer.h"

#include "msgloop/MessageLoop.h"
#include "printer/testing/PrinterInstallation.h"
#include "registry/Registry.h"
#include "spooler/PrintQueue.h"

#include <QProcess>
#include <chrono>

namespace lumatro::test {

using namespace std::chrono_literals;

void RealServer::SetUp() {
    machine_ = std::make_unique<zq::test::TestMachine>();
    // The bus reads activation files from the machine's own data folder.
    ASSERT_TRUE(bus_.start(machine_->path() / "xdg-data")) << bus_.error();
    bus_.makeSessionBus();
    win::EnsureMessageLoop();
    ASSERT_NO_FATAL_FAILURE(zq::printer::test::installProductAndPrinter());
    // A broken road fails within a test's bound rather than after the default wait.
    win::registry::writeString(win::HKEY_CURRENT_USER, "Software\\Quenlow\\DLLs\\ZintorLib",
                               "EndConvertTimeout", "60");
    ASSERT_EQ(QProcess::execute(ZQ_ZINTORLIB_PATH, {"--regserver"}), 0);
    if (withOffice_) {
        ASSERT_EQ(QProcess::execute(ZQ_OFFICE_SERVER, {"--regserver"}), 0);
    }
}

void RealServer::TearDown() {
    win::spooler::EndSpoolerProcess(30s);
    // The servers end with their last object and their bus.
    bus_.end();
    machine_.reset();
}

} // namespace lumatro::test
