#include "endprocess/EndProcess.h"

#include "registry/Registry.h"
#include "testsupport/TestMachine.h"

#include <gtest/gtest.h>

namespace {

using namespace zq::endprocess;

std::string endConvert() {
    std::string value;
    win::registry::readString(win::HKEY_CURRENT_USER, kServerKey, kEndConvertValue, &value);
    return value;
}

TEST(EndProcess, EndConvertSetsTheServersValueToTrue) {
    zq::test::TestMachine machine;
    ASSERT_EQ(
        win::registry::writeString(win::HKEY_CURRENT_USER, kServerKey, kEndConvertValue, "FALSE"),
        win::ERROR_SUCCESS);
    EXPECT_EQ(run({"-EndConvert"}), 0);
    EXPECT_EQ(endConvert(), "TRUE");

    // Stored as REG_SZ with its terminating zero, as the server reads it.
    win::HKEY key = 0;
    ASSERT_EQ(win::RegOpenKeyEx(win::HKEY_CURRENT_USER, kServerKey, 0, win::KEY_READ, &key),
              win::ERROR_SUCCESS);
    win::DWORD type = 0, size = 0;
    EXPECT_EQ(win::RegQueryValueEx(key, kEndConvertValue, &type, nullptr, &size),
              win::ERROR_SUCCESS);
    win::RegCloseKey(key);
    EXPECT_EQ(type, win::REG_SZ);
    EXPECT_EQ(size, 5u);
}

TEST(EndProcess, AnyOtherCommandLineIsRefusedAndChangesNothing) {
    zq::test::TestMachine machine;
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"-endconvert"}, {"EndConvert"}, {"-EndConvert", "x"}, {"/EndConvert"}}) {
        EXPECT_EQ(run(args), 2) << testing::PrintToString(args);
        EXPECT_EQ(endConvert(), "");
    }
}

} // namespace
