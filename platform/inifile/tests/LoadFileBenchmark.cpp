// How long LoadFile takes on a settings file of about 2 KB, as the end-of-job wait calls it.

#include "inifile/zqIniFile.h"
#include "machine/Machine.h"
#include "testsupport/TestMachine.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

int main() {
    zq::test::TestMachine machine;
    std::filesystem::create_directories(machine.driveC() / "Zintor" / "Res");
    {
        std::ofstream out(machine.driveC() / "Zintor" / "Res" / "Zintor.ini", std::ios::binary);
        out << "[Parameters]\r\n";
        for (int i = 0; out.tellp() < 2048; ++i)
            out << "Key number " << i << "=some value with blanks " << i << "\r\n";
    }
    auto ini = win::zqIniFile::create();
    constexpr int kLoads = 20000;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kLoads; ++i)
        if (ini->LoadFile("C:\\ZINTOR\\res\\zintor.ini") != 0)
            return 1;
    auto elapsed = std::chrono::steady_clock::now() - start;
    double micros = std::chrono::duration<double, std::micro>(elapsed).count() / kLoads;
    std::printf("LoadFile of a 2 KB file: %.1f microseconds\n", micros);
    return 0;
}
