// The local server of the Word, Excel and PowerPoint stand-ins (--regserver registers them).

#include "office/OfficeClasses.h"

int main(int argc, char** argv) {
    return win::automation::RunLocalServer(argc, argv, zq::office::OfficeServer());
}
