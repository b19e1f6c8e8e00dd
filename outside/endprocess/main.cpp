#include "endprocess/EndProcess.h"

int main(int argc, char** argv) {
    return zq::endprocess::run(std::vector<std::string>(argv + 1, argv + argc));
}
