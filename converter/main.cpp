// ZintorLib: the conversion server. --regserver and --unregserver record and remove its class;
// started by D-Bus activation, it serves cZintorConverter objects on its one thread until the
// last one is released. Its message boxes are Qt's when it has a display, else the machine's
// log.

#include "automation/LocalServer.h"
#include "cZintorConverter.h"
#include "interface/ZintorLib.h"
#include "ui/qt/StartToolkit.h"

int main(int argc, char** argv) {
    win::ui::StartToolkit(argc, argv, win::ui::ToolkitUse::MessageBoxes);
    return win::automation::RunLocalServer(
        argc, argv, {zintor::kLibraryName, {zintor::cZintorConverterClass()}});
}
