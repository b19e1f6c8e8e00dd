#include "registry/Hive.h"

#include "registry/Registry.h"

namespace win::registry_detail {
namespace {

constexpr const char* kSchema = R"(
CREATE TABLE keys(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    parent INTEGER,
    name TEXT NOT NULL COLLATE NOCASE);
CREATE UNIQUE INDEX keys_by_parent ON keys(parent, name);
CREATE TABLE vals(
    key INTEGER NOT NULL,
    name TEXT NOT NULL COLLATE NOCASE,
    type INTEGER NOT NULL,
    data BLOB NOT NULL,
    PRIMARY KEY(key, name));
INSERT INTO keys(id, parent, name) VALUES (1, NULL, '');
INSERT INTO keys(id, parent, name) VALUES (2, 1, 'Software');
INSERT INTO keys(id, parent, name) VALUES (3, 2, 'Classes');
PRAGMA user_version = 1;
)";

constexpr const char* kSubtree = "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL "
                                 "SELECT keys.id FROM keys JOIN tree ON keys.parent = tree.id) ";

constexpr sqlite::StoreKind kHive = {
    "registry hive", {ERROR_FILE_CORRUPT, ERROR_REGISTRY_IO_FAILED}, 1, kSchema};

StoredValue storedValue(sqlite::Statement& s) {
    return {s.text(0), static_cast<DWORD>(s.integer(1)), s.blob(2)};
}

} // namespace

Hive::Hive(const std::filesystem::path& file) : db_(file, kHive) {}

bool Hive::keyExists(KeyId key) {
    sqlite::Statement s(db_, "SELECT 1 FROM keys WHERE id = ?1");
    return s.bind(key).step();
}

void Hive::requireKey(KeyId key) {
    if (!keyExists(key))
        throw HiveError(ERROR_KEY_DELETED, "the key was deleted");
}

std::optional<KeyId> Hive::findKey(KeyId base, const std::vector<std::string_view>& names) {
    KeyId key = base;
    for (auto name : names) {
        sqlite::Statement s(db_, "SELECT id FROM keys WHERE parent = ?1 AND name = ?2");
        if (!s.bind(key).bind(name).step()) {
            if (key == base)
                requireKey(base);
            return std::nullopt;
        }
        key = s.integer(0);
    }
    if (names.empty())
        requireKey(base);
    return key;
}

KeyId Hive::createKey(KeyId base, const std::vector<std::string_view>& names, bool* created) {
    sqlite::WriteTransaction transaction(db_);
    requireKey(base);
    KeyId key = base;
    bool made = false;
    for (auto name : names) {
        sqlite::Statement find(db_, "SELECT id FROM keys WHERE parent = ?1 AND name = ?2");
        if (find.bind(key).bind(name).step()) {
            key = find.integer(0);
            made = false;
            continue;
        }
        sqlite::Statement insert(db_, "INSERT INTO keys(parent, name) VALUES (?1, ?2)");
        insert.bind(key).bind(name).step();
        key = db_.lastInsertRowid();
        made = true;
    }
    transaction.commit();
    if (created)
        *created = made;
    return key;
}

bool Hive::hasSubkeys(KeyId key) {
    sqlite::Statement s(db_, "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1");
    return s.bind(key).step();
}

void Hive::deleteTree(KeyId key) {
    static const std::string values = std::string(kSubtree) + "DELETE FROM vals WHERE key IN tree";
    static const std::string keys = std::string(kSubtree) + "DELETE FROM keys WHERE id IN tree";
    sqlite::WriteTransaction transaction(db_);
    requireKey(key);
    sqlite::Statement(db_, values.c_str()).bind(key).step();
    sqlite::Statement(db_, keys.c_str()).bind(key).step();
    transaction.commit();
}

std::optional<StoredValue> Hive::value(KeyId key, std::string_view name) {
    sqlite::Statement s(db_, "SELECT name, type, data FROM vals WHERE key = ?1 AND name = ?2");
    if (s.bind(key).bind(name).step())
        return storedValue(s);
    requireKey(key);
    return std::nullopt;
}

void Hive::setValue(KeyId key, std::string_view name, DWORD type, const BYTE* data, DWORD size) {
    sqlite::WriteTransaction transaction(db_);
    requireKey(key);
    // An existing value keeps its name's case and its place in the enumeration.
    sqlite::Statement s(db_, "INSERT INTO vals(key, name, type, data) VALUES (?1, ?2, ?3, ?4) "
                             "ON CONFLICT(key, name) DO UPDATE SET type = excluded.type, "
                             "data = excluded.data");
    s.bind(key).bind(name).bind(static_cast<std::int64_t>(type)).bindBlob(data, size).step();
    transaction.commit();
}

bool Hive::deleteValue(KeyId key, std::string_view name) {
    sqlite::WriteTransaction transaction(db_);
    requireKey(key);
    sqlite::Statement s(db_, "DELETE FROM vals WHERE key = ?1 AND name = ?2");
    s.bind(key).bind(name).step();
    bool deleted = db_.changes() > 0;
    transaction.commit();
    return deleted;
}

std::optional<std::string> Hive::subkeyAt(KeyId key, DWORD index) {
    sqlite::Statement s(db_,
                        "SELECT name FROM keys WHERE parent = ?1 ORDER BY name LIMIT 1 OFFSET ?2");
    if (s.bind(key).bind(static_cast<std::int64_t>(index)).step())
        return s.text(0);
    requireKey(key);
    return std::nullopt;
}

std::optional<StoredValue> Hive::valueAt(KeyId key, DWORD index) {
    sqlite::Statement s(db_, "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY rowid "
                             "LIMIT 1 OFFSET ?2");
    if (s.bind(key).bind(static_cast<std::int64_t>(index)).step())
        return storedValue(s);
    requireKey(key);
    return std::nullopt;
}

} // namespace win::registry_detail
