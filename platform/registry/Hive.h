#pragma once

// One hive in one SQLite database: keys (a tree, names case-insensitive with their case kept)
// and their values. Every write is one IMMEDIATE transaction, so it is atomic and serialised
// with the writes of other processes; the database runs in WAL mode, so readers never wait
// for a writer (sqlite/Database.h). Failures throw HiveError.

#include "machine/WinTypes.h"
#include "sqlite/Database.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win::registry_detail {

// A hive operation that failed: the Win32 error it maps to and a text that says why.
using HiveError = sqlite::DatabaseError;

using KeyId = std::int64_t;

inline constexpr KeyId kRootKey = 1;

struct StoredValue {
    std::string name;
    DWORD type = 0;
    std::vector<BYTE> data;
};

class Hive {
public:
    explicit Hive(const std::filesystem::path& file);

    const std::filesystem::path& file() const { return db_.file(); }
    // See sqlite::Database::stale().
    bool stale() const { return db_.stale(); }

    bool keyExists(KeyId key);
    // The key below `base` along `names`; nothing when one of them is missing. Throws
    // ERROR_KEY_DELETED when `base` is gone.
    std::optional<KeyId> findKey(KeyId base, const std::vector<std::string_view>& names);
    // Creates the missing keys along `names`; `created` tells whether the last one was new.
    KeyId createKey(KeyId base, const std::vector<std::string_view>& names, bool* created);
    bool hasSubkeys(KeyId key);
    // Removes the key with everything below it (the caller decides whether that is allowed).
    void deleteTree(KeyId key);

    std::optional<StoredValue> value(KeyId key, std::string_view name);
    void setValue(KeyId key, std::string_view name, DWORD type, const BYTE* data, DWORD size);
    // False when there was no such value.
    bool deleteValue(KeyId key, std::string_view name);

    std::optional<std::string> subkeyAt(KeyId key, DWORD index);
    std::optional<StoredValue> valueAt(KeyId key, DWORD index);

private:
    void requireKey(KeyId key);

    sqlite::Database db_;
};

} // namespace win::registry_detail
