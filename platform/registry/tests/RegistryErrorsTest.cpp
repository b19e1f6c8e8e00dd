#include "RegistryFixture.h"
#include "machine/Machine.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/ReadAll.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sqlite3.h>

using namespace win;
using zq::test::RegistryTest;

namespace {

class TheRegistryErrors : public RegistryTest {
protected:
    void SetUp() override {
        key = create(HKEY_CURRENT_USER, "Software\\Quenlow\\Lumatro");
        ASSERT_EQ(setString(key, "Skin", "default"), ERROR_SUCCESS);
        create(key, "Child");
        readOnly = create(HKEY_CURRENT_USER, "Software\\Quenlow", KEY_READ);
        HKEY gone = create(HKEY_CURRENT_USER, "Software\\Gone");
        ASSERT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\Gone"), ERROR_SUCCESS);
        deleted = gone;
    }
    HKEY key = 0, readOnly = 0, deleted = 0;
};

struct ErrorCase {
    const char* what;
    std::function<LONG(HKEY key, HKEY readOnly, HKEY deleted)> call;
    DWORD expected;
};

TEST_F(TheRegistryErrors, AreWindowsErrorNumbers) {
    const std::string longName(256, 'k');
    const std::string longestName(255, 'k');
    const std::string longValueName(16384, 'v');
    const std::string longestValueName(16383, 'v');
    static HKEY result = 0;
    static DWORD size = 0;
    static BYTE buffer[16];
    static std::string name;
    const HKEY neverIssued = 0x7FFF0;
    const ErrorCase cases[] = {
        {"open a missing key",
         [](HKEY k, HKEY, HKEY) { return RegOpenKeyEx(k, "Missing", 0, KEY_READ, &result); },
         ERROR_FILE_NOT_FOUND},
        {"query a missing value",
         [](HKEY k, HKEY, HKEY) { return RegQueryValueEx(k, "Missing", nullptr, nullptr, &size); },
         ERROR_FILE_NOT_FOUND},
        {"delete a missing value", [](HKEY k, HKEY, HKEY) { return RegDeleteValue(k, "Missing"); },
         ERROR_FILE_NOT_FOUND},
        {"delete a missing key", [](HKEY k, HKEY, HKEY) { return RegDeleteKey(k, "Missing"); },
         ERROR_FILE_NOT_FOUND},
        {"tree-delete a missing key", [](HKEY k, HKEY, HKEY) { return SHDeleteKey(k, "Missing"); },
         ERROR_FILE_NOT_FOUND},
        {"a handle never issued",
         [=](HKEY, HKEY, HKEY) {
             return RegQueryValueEx(neverIssued, "Skin", nullptr, nullptr, &size);
         },
         ERROR_INVALID_HANDLE},
        {"close a handle never issued", [=](HKEY, HKEY, HKEY) { return RegCloseKey(neverIssued); },
         ERROR_INVALID_HANDLE},
        {"another predefined root",
         [](HKEY, HKEY, HKEY) { return RegOpenKeyEx(0x80000003u, "", 0, KEY_READ, &result); },
         ERROR_INVALID_HANDLE},
        {"open without a result",
         [](HKEY k, HKEY, HKEY) { return RegOpenKeyEx(k, "Child", 0, KEY_READ, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"create without a result",
         [](HKEY k, HKEY, HKEY) { return RegCreateKeyEx(k, "Child", 0, KEY_READ, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"a buffer without its size",
         [](HKEY k, HKEY, HKEY) { return RegQueryValueEx(k, "Skin", nullptr, buffer, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"data missing for its size",
         [](HKEY k, HKEY, HKEY) { return RegSetValueEx(k, "Skin", REG_BINARY, nullptr, 4); },
         ERROR_INVALID_PARAMETER},
        {"enumerate without a name", [](HKEY k, HKEY, HKEY) { return RegEnumKeyEx(k, 0, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"a leading backslash",
         [](HKEY, HKEY, HKEY) {
             return RegCreateKeyEx(HKEY_CURRENT_USER, "\\Software", 0, KEY_READ, &result);
         },
         ERROR_BAD_PATHNAME},
        {"an empty name in a path",
         [](HKEY, HKEY, HKEY) {
             return RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\\\X", 0, KEY_READ, &result);
         },
         ERROR_INVALID_PARAMETER},
        {"a key name of 256 characters",
         [&](HKEY k, HKEY, HKEY) { return RegCreateKeyEx(k, longName, 0, KEY_READ, &result); },
         ERROR_INVALID_PARAMETER},
        {"a key name of 255 characters",
         [&](HKEY k, HKEY, HKEY) {
             LONG rc = RegCreateKeyEx(k, "a\\" + longestName, 0, KEY_READ, &result);
             RegCloseKey(result);
             return rc;
         },
         ERROR_SUCCESS},
        {"a value name of 16384 characters",
         [&](HKEY k, HKEY, HKEY) { return setString(k, longValueName, "x"); },
         ERROR_INVALID_PARAMETER},
        {"a value name of 16383 characters",
         [&](HKEY k, HKEY, HKEY) { return setString(k, longestValueName, "x"); }, ERROR_SUCCESS},
        {"a backslash in a value name",
         [](HKEY k, HKEY, HKEY) { return setString(k, "a\\b", "x"); }, ERROR_SUCCESS},
        {"enumerate past the last subkey",
         [](HKEY k, HKEY, HKEY) { return RegEnumKeyEx(k, 5, &name); }, ERROR_NO_MORE_ITEMS},
        {"enumerate past the last value",
         [](HKEY k, HKEY, HKEY) { return RegEnumValue(k, 9, &name); }, ERROR_NO_MORE_ITEMS},
        {"set through a read-only handle",
         [](HKEY, HKEY r, HKEY) { return setString(r, "Skin", "x"); }, ERROR_ACCESS_DENIED},
        {"delete a root", [](HKEY, HKEY, HKEY) { return RegDeleteKey(HKEY_CURRENT_USER, ""); },
         ERROR_ACCESS_DENIED},
        {"delete a key with subkeys on NT",
         [](HKEY, HKEY, HKEY) { return RegDeleteKey(HKEY_CURRENT_USER, "Software\\Quenlow"); },
         ERROR_ACCESS_DENIED},
        {"set in a deleted key", [](HKEY, HKEY, HKEY d) { return setString(d, "v", "x"); },
         ERROR_KEY_DELETED},
        {"create below a deleted key",
         [](HKEY, HKEY, HKEY d) { return RegCreateKeyEx(d, "Sub", 0, KEY_READ, &result); },
         ERROR_KEY_DELETED},
        {"query in a deleted key",
         [](HKEY, HKEY, HKEY d) { return RegQueryValueEx(d, "v", nullptr, nullptr, &size); },
         ERROR_KEY_DELETED},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.call(key, readOnly, deleted), static_cast<LONG>(c.expected)) << c.what;
    // A failed open leaves no handle behind.
    result = 1;
    EXPECT_EQ(RegOpenKeyEx(key, "Missing", 0, KEY_READ, &result), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(query(key, "Skin"), (std::vector<BYTE>{'d', 'e', 'f', 'a', 'u', 'l', 't', 0}));
}

class ABrokenHive : public RegistryTest {};

TEST_F(ABrokenHive, ThatCannotBeOpenedGivesAnIoFailureNamingTheFile) {
    std::filesystem::create_directory(machine::stateFile("hkcu.sqlite"));
    HKEY key = 0;
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key),
              static_cast<LONG>(ERROR_REGISTRY_IO_FAILED));
    EXPECT_NE(registry::lastFailureText().find("hkcu.sqlite"), std::string::npos)
        << registry::lastFailureText();
    // The other hive is not affected.
    EXPECT_EQ(registry::writeString(HKEY_LOCAL_MACHINE, "Software\\Zintor", "Path", "C:\\"),
              ERROR_SUCCESS);
}

constexpr int kValues = 120;
constexpr const char* kZintorKey = "Software\\Zintor";

std::string valueText(int i) {
    return "value " + std::to_string(i) + " " + std::string(100, static_cast<char>('a' + i % 26));
}

// hklm.sqlite as a process that wrote kValues values into it left it: ended normally (its
// hives closed) or killed.
void writtenByAnotherProcess(bool endsNormally) {
    const pid_t child = zq::test::startChild([endsNormally] {
        for (int i = 0; i < kValues; ++i) {
            if (registry::writeString(HKEY_LOCAL_MACHINE, kZintorKey, "V" + std::to_string(i),
                                      valueText(i)) != ERROR_SUCCESS)
                return 1;
        }
        if (endsNormally)
            std::exit(0);
        return 0;
    });
    ASSERT_EQ(zq::test::waitChild(child, std::chrono::seconds(60)), 0);
}

void overwrite(const std::filesystem::path& file, std::size_t offset, const std::string& bytes) {
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(offset));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string garbage(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7919 + 13) % 251);
    return bytes;
}

TEST_F(ABrokenHive, HoldsWhatAProcessWroteInItsFileAloneOnceTheProcessHasEnded) {
    ASSERT_NO_FATAL_FAILURE(writtenByAnotherProcess(true));
    const auto file = machine::stateFile("hklm.sqlite");
    const auto copy = file.parent_path() / "alone.sqlite";
    std::filesystem::copy_file(file, copy);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(copy.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM vals", -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), kValues);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// Damage never reads as a registry without the values: every call on the hive fails with
// ERROR_FILE_CORRUPT, naming the file, and the files are left as they were.
TEST_F(ABrokenHive, ThatIsDamagedIsAnErrorNamingItNeverAnEmptyRegistry) {
    struct Damage {
        const char* what;
        bool writerEndsNormally;
        std::function<void(const std::filesystem::path& hive)> damage;
    };
    const Damage damages[] = {
        {"garbage instead of the database", true,
         [](const std::filesystem::path& hive) {
             std::ofstream(hive, std::ios::binary | std::ios::trunc) << garbage(8192);
         }},
        {"garbage over the WAL of a killed writer", false,
         [](const std::filesystem::path& hive) {
             const std::filesystem::path wal = hive.string() + "-wal";
             ASSERT_GT(std::filesystem::file_size(wal), 8192u);
             overwrite(wal, 0, garbage(8192));
         }},
        {"a damaged page of values", true,
         [](const std::filesystem::path& hive) {
             const std::string bytes = zq::test::readAll(hive);
             const auto at = bytes.find(valueText(60));
             ASSERT_NE(at, std::string::npos);
             overwrite(hive, at / 4096 * 4096, garbage(4096));
         }},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.what);
        zq::test::TestMachine own;
        ASSERT_NO_FATAL_FAILURE(writtenByAnotherProcess(d.writerEndsNormally));
        const auto hive = machine::stateFile("hklm.sqlite");
        ASSERT_NO_FATAL_FAILURE(d.damage(hive));
        const std::string before =
            zq::test::readAll(hive) + zq::test::readAll(hive.string() + "-wal");

        HKEY key = 0;
        EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kZintorKey, 0, KEY_READ, &key),
                  static_cast<LONG>(ERROR_FILE_CORRUPT));
        EXPECT_NE(registry::lastFailureText().find(hive.string()), std::string::npos)
            << registry::lastFailureText();
        EXPECT_EQ(registry::writeString(HKEY_LOCAL_MACHINE, kZintorKey, "V1", "new"),
                  static_cast<LONG>(ERROR_FILE_CORRUPT));
        EXPECT_EQ(zq::test::readAll(hive) + zq::test::readAll(hive.string() + "-wal"), before);
    }
}

// An empty file is no database either (say a disk that lost it): SQLite would take it for a
// new one and lay an empty registry over it.
TEST_F(ABrokenHive, ThatIsAnEmptyFileIsDamagedAndLeftEmpty) {
    const struct {
        const char* file;
        HKEY root;
    } hives[] = {{"hkcu.sqlite", HKEY_CURRENT_USER}, {"hklm.sqlite", HKEY_LOCAL_MACHINE}};
    for (const auto& h : hives) {
        SCOPED_TRACE(h.file);
        zq::test::TestMachine own;
        const auto hive = machine::stateFile(h.file);
        std::ofstream{hive};

        HKEY key = 0;
        EXPECT_EQ(RegOpenKeyEx(h.root, "Software", 0, KEY_READ, &key),
                  static_cast<LONG>(ERROR_FILE_CORRUPT));
        EXPECT_NE(registry::lastFailureText().find(hive.string() + " is damaged"),
                  std::string::npos)
            << registry::lastFailureText();
        EXPECT_EQ(registry::writeString(h.root, kZintorKey, "Path", "C:\\"),
                  static_cast<LONG>(ERROR_FILE_CORRUPT));
        EXPECT_EQ(std::filesystem::file_size(hive), 0u);
        EXPECT_FALSE(std::filesystem::exists(hive.string() + "-wal"));
    }
}

// The log a killed writer left holds the commits of the hive that was removed, which SQLite
// would replay into the new one.
TEST_F(ABrokenHive, ThatWasRemovedIsMadeAnewWithoutTheLogItLeft) {
    ASSERT_NO_FATAL_FAILURE(writtenByAnotherProcess(false));
    const auto hive = machine::stateFile("hklm.sqlite");
    ASSERT_GT(std::filesystem::file_size(hive.string() + "-wal"), 0u);
    std::filesystem::remove(hive);

    EXPECT_EQ(registry::writeString(HKEY_LOCAL_MACHINE, kZintorKey, "Path", "C:\\"), ERROR_SUCCESS);
    std::string value;
    EXPECT_FALSE(registry::readString(HKEY_LOCAL_MACHINE, kZintorKey, "V1", &value));
    EXPECT_TRUE(registry::readString(HKEY_LOCAL_MACHINE, kZintorKey, "Path", &value));
}

TEST_F(ABrokenHive, OfAnUnknownLayoutIsRefusedAndLeftAlone) {
    const auto file = machine::stateFile("hkcu.sqlite");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(registry::writeString(HKEY_CURRENT_USER, "Software", "v", "x"),
              static_cast<LONG>(ERROR_FILE_CORRUPT));
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema", -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

} // namespace
