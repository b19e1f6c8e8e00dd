#pragma once

// For tests of the server across processes: one machine and one private D-Bus session bus for
// the whole test process, with ZintorLib registered on that machine, so that creating its class
// starts the server through the bus's activation. Test processes never share a server. One
// object is held for the whole process, so that tests never meet a server on its way out after
// an earlier test released its last object.

#include "automation/Dispatch.h"
#include "testsupport/PrivateBus.h"
#include "testsupport/TestMachine.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace zintor::test {

class PrivateServerBus : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

    static std::filesystem::path driveC();

private:
    std::unique_ptr<zq::test::TestMachine> machine_;
    zq::test::PrivateBus bus_;
    win::automation::DispatchPtr keeper_;
};

} // namespace zintor::test
