// The local server of the Word, Excel and PowerPoint stand-ins (--regserver registers them).

#include "office/OfficeClasses.h"
#include "office/OfficeWatchdog.h"

int main(int argc, char** argv) {
    zq::office::watchdog::EndOfficesOnTermination();
    return win::automation::RunLocalServer(argc, argv, zq::office::OfficeServer());
}
