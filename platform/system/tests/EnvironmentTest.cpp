#include "system/Environment.h"

#include "testsupport/TestMachine.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

TEST(ExpandEnvironmentStrings, ResolvesTheMachinesAndTheProcesssVariablesAndKeepsUnknownOnes) {
    zq::test::TestMachine machine;
    setenv("ZQ_TEST_FOLDER", "D:\\Tools", 1);
    unsetenv("ZQ_TEST_UNSET");
    const struct {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"%SystemRoot%\\system32", "C:\\WINDOWS\\system32"},
        {"%SYSTEMROOT%;%windir%", "C:\\WINDOWS;C:\\WINDOWS"},
        {"%SystemDrive%\\x", "C:\\x"},
        {"%ZQ_TEST_FOLDER%\\bin", "D:\\Tools\\bin"},
        {"%ZQ_TEST_UNSET%\\bin", "%ZQ_TEST_UNSET%\\bin"},
        {"50%%%windir%", "50%%C:\\WINDOWS"},
        {"no reference", "no reference"},
        {"trailing %", "trailing %"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win::ExpandEnvironmentStrings(c.text), c.expanded) << c.text;
}

} // namespace
