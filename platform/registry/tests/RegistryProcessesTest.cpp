#include "machine/Machine.h"
#include "registry/Registry.h"
#include "registry/zqRegistry.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TestMachine.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <poll.h>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>

using namespace win;
using namespace std::chrono_literals;
using zq::test::startChild;
using zq::test::waitChild;

namespace {

const LONG kUser = static_cast<LONG>(HKEY_CURRENT_USER);
constexpr const char* kServerKey = "Software\\Quenlow\\DLLs\\ZintorLib";

class SeveralProcesses : public ::testing::Test {
protected:
    zq::test::TestMachine machine;
};

// Waits until the value reads `wanted`; false at the deadline or when it reads anything but
// `wanted` or `previous` (a write lost or made twice).
bool awaitTurn(zqRegistry& registry, int wanted, int previous,
               std::chrono::steady_clock::time_point deadline) {
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string seen = registry.GetValue(kUser, kServerKey, 1, "Turn");
        if (seen == std::to_string(wanted))
            return true;
        if (seen != std::to_string(previous))
            return false;
    }
    return false;
}

// Both sides write one value in turns: each waits for the other's write and answers with the
// next number, so a lost or stale write stops the exchange.
TEST_F(SeveralProcesses, WritingOneValueInTurnsAThousandTimesLoseNoWrite) {
    constexpr int kTurns = 1000;
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    auto registry = zqRegistry::create();
    registry->SetValue(kUser, kServerKey, 1, "Turn", "0");

    pid_t child = startChild([&] {
        auto own = zqRegistry::create();
        for (int i = 0; i < kTurns; ++i) {
            if (!awaitTurn(*own, 2 * i + 1, 2 * i, deadline))
                return 1;
            own->SetValue(kUser, kServerKey, 1, "Turn", std::to_string(2 * i + 2));
        }
        return 0;
    });
    bool inTurn = true;
    for (int i = 0; i < kTurns && inTurn; ++i) {
        inTurn = awaitTurn(*registry, 2 * i, i == 0 ? 0 : 2 * i - 1, deadline);
        if (inTurn)
            registry->SetValue(kUser, kServerKey, 1, "Turn", std::to_string(2 * i + 1));
    }
    EXPECT_TRUE(inTurn);
    EXPECT_EQ(waitChild(child, 125s), 0);
    EXPECT_EQ(registry->GetValue(kUser, kServerKey, 1, "Turn"), std::to_string(2 * kTurns));
}

// Writers that contend for the hive wait for each other instead of failing.
TEST_F(SeveralProcesses, WritingAtTheSameTimeLoseNoWrite) {
    constexpr int kWriters = 3, kWrites = 300;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w)
        children.push_back(startChild([w] {
            for (int i = 0; i < kWrites; ++i)
                if (registry::writeString(HKEY_CURRENT_USER, kServerKey,
                                          std::to_string(w) + "." + std::to_string(i),
                                          std::to_string(i)) != ERROR_SUCCESS) {
                    std::fprintf(stderr, "writer %d: %s\n", w, registry::lastFailureText().c_str());
                    return 1;
                }
            return 0;
        }));
    for (pid_t child : children)
        EXPECT_EQ(waitChild(child, 60s), 0);
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kWrites; ++i) {
            std::string value;
            ASSERT_TRUE(registry::readString(HKEY_CURRENT_USER, kServerKey,
                                             std::to_string(w) + "." + std::to_string(i), &value));
            ASSERT_EQ(value, std::to_string(i));
        }
}

// Processes that make the same new hive at once all get the one hive: none fails, none
// replaces the one another made and wrote into, and nothing is left beside it.
TEST_F(SeveralProcesses, CreatingOneNewHiveAtOnceAllWriteIntoTheSameOne) {
    constexpr int kProcesses = 4;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        zq::test::TestMachine own;
        const auto codes = zq::test::runTogether(
            kProcesses,
            [](int p) {
                if (registry::writeString(HKEY_CURRENT_USER, kServerKey, std::to_string(p),
                                          "made") == ERROR_SUCCESS)
                    return 0;
                std::fprintf(stderr, "process %d: %s\n", p, registry::lastFailureText().c_str());
                return 1;
            },
            60s);
        EXPECT_EQ(codes, std::vector<int>(kProcesses, 0));
        for (int p = 0; p < kProcesses; ++p) {
            std::string value;
            EXPECT_TRUE(
                registry::readString(HKEY_CURRENT_USER, kServerKey, std::to_string(p), &value))
                << p;
        }
        for (const auto& entry : std::filesystem::directory_iterator(own.path()))
            EXPECT_NE(entry.path().filename().string().rfind(".hkcu.sqlite", 0), 0u)
                << entry.path();
    }
}

// A value of its number followed by a pattern of that number, so a torn write shows. Large,
// so that most of the writer's time goes into writing the hive and the kill lands there.
constexpr std::size_t kPayloadSize = 1024 * 1024;

std::vector<BYTE> payload(std::uint32_t n) {
    std::vector<BYTE> data(kPayloadSize, static_cast<BYTE>(n));
    std::memcpy(data.data(), &n, sizeof n);
    return data;
}

bool readLastReported(int fd, std::uint32_t* last, std::chrono::milliseconds bound) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(bound.count())) <= 0)
        return false;
    std::uint32_t numbers[256];
    ssize_t got = read(fd, numbers, sizeof numbers);
    if (got < static_cast<ssize_t>(sizeof *numbers))
        return false;
    *last = numbers[got / sizeof *numbers - 1];
    return true;
}

std::string integrityOf(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return result;
}

// Starts a writer that rewrites "Counter" and reports each committed number, kills it
// `delay` after its `writes`th report, and returns the last number it reported.
std::uint32_t killWriterAfter(std::uint32_t writes, std::chrono::microseconds delay) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return 0;
    pid_t child = startChild([&] {
        close(pipeEnds[0]);
        HKEY key = 0;
        if (RegCreateKeyEx(HKEY_CURRENT_USER, kServerKey, 0, KEY_ALL_ACCESS, &key))
            return 1;
        for (std::uint32_t n = 1;; ++n) {
            auto data = payload(n);
            if (RegSetValueEx(key, "Counter", REG_BINARY, data.data(),
                              static_cast<DWORD>(data.size())) != ERROR_SUCCESS)
                return 1;
            if (write(pipeEnds[1], &n, sizeof n) != sizeof n)
                return 1;
        }
    });
    close(pipeEnds[1]);
    std::uint32_t last = 0;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (last < writes && std::chrono::steady_clock::now() < deadline)
        if (!readLastReported(pipeEnds[0], &last, 30s))
            break;
    std::this_thread::sleep_for(delay);
    kill(child, SIGKILL);
    EXPECT_EQ(waitChild(child, 30s), -1);
    std::uint32_t drained = last;
    while (readLastReported(pipeEnds[0], &drained, 0ms))
        last = drained;
    close(pipeEnds[0]);
    EXPECT_GE(last, writes) << "the writer did not get going";
    return last;
}

TEST_F(SeveralProcesses, AProcessKilledDuringWritesLeavesAHiveThatOpensWithTheLastCommittedValue) {
    // A write takes a millisecond or two here: the kills land all over one.
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        std::uint32_t last = killWriterAfter(3 + round, std::chrono::microseconds(round * 250));
        EXPECT_EQ(integrityOf(machine::stateFile("hkcu.sqlite")), "ok");
        HKEY key = 0;
        ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kServerKey, 0, KEY_ALL_ACCESS, &key),
                  ERROR_SUCCESS);
        std::vector<BYTE> data(kPayloadSize);
        DWORD size = static_cast<DWORD>(data.size());
        ASSERT_EQ(RegQueryValueEx(key, "Counter", nullptr, data.data(), &size), ERROR_SUCCESS);
        std::uint32_t stored = 0;
        std::memcpy(&stored, data.data(), sizeof stored);
        // The last reported write, or the one after it that committed before it was reported.
        EXPECT_TRUE(stored == last || stored == last + 1) << stored << " after " << last;
        EXPECT_TRUE(data == payload(stored)) << "a torn value";
        // The hive takes writes again: the killed writer left no lock behind.
        EXPECT_EQ(RegSetValueEx(key, "Counter", REG_BINARY, data.data(), size), ERROR_SUCCESS);
        RegCloseKey(key);
    }
}

} // namespace
