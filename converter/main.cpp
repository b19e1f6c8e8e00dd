// ZintorLib: the conversion server. --regserver and --unregserver record and remove its class;
// started by D-Bus activation, it serves cZintorConverter objects on its one thread until the
// last one is released.

#include "automation/LocalServer.h"
#include "cZintorConverter.h"
#include "interface/ZintorLib.h"

int main(int argc, char** argv) {
    return win::automation::RunLocalServer(
        argc, argv, {zintor::kLibraryName, {zintor::cZintorConverterClass()}});
}
