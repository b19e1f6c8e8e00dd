// ZintorLib: the conversion server. --regserver and --unregserver record and remove its class
// and type library; started by D-Bus activation, it serves cZintorConverter objects on its one
// thread until the last one is released, or until SIGTERM and the end of its batch. Its
// message boxes are Qt's when it has a display, else the machine's log.

#include "automation/LocalServer.h"
#include "interface/ZintorLib.h"
#include "server/cZintorConverter.h"
#include "server/mdlConverter.h"
#include "ui/qt/StartToolkit.h"

int main(int argc, char** argv) {
    win::ui::StartToolkit(argc, argv, win::ui::ToolkitUse::MessageBoxes);
    win::automation::LocalServerInfo server;
    server.name = zintor::kLibraryName;
    server.classes = {zintor::cZintorConverterClass()};
    server.typeLibrary = zintor::ZintorLibTypeLibrary();
    // SIGTERM ends a batch as Cancel does: the settings file is put back before the end.
    server.stop = zintor::mdlConverter::CancelBatches;
    server.busy = [] {
        return zintor::mdlConverter::IsScheduled() || zintor::mdlConverter::IsRunning();
    };
    return win::automation::RunLocalServer(argc, argv, server);
}
