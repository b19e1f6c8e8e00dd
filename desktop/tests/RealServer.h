#pragma once

// The real road for the tests of one executable: one machine with the printer product and its
// printer installed, the conversion server (and, when asked, the Office stand-ins) registered,
// and a private bus that starts them by activation, for the whole test process (a process
// keeps its first bus connection).

#include "testsupport/PrivateBus.h"
#include "testsupport/TestMachine.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace lumatro::test {

class RealServer : public ::testing::Environment {
public:
    explicit RealServer(bool withOffice) : withOffice_(withOffice) {}
    void SetUp() override;
    void TearDown() override;

    static const std::filesystem::path& machinePath() { return machine_->path(); }

private:
    bool withOffice_;
    static inline std::unique_ptr<zq::test::TestMachine> machine_;
    zq::test::PrivateBus bus_;
};

} // namespace lumatro::test
