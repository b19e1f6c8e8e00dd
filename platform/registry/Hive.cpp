#include "registry/Hive.h"

#include "registry/HiveError.h"
#include "registry/Registry.h"

#include <chrono>
#include <sqlite3.h>
#include <thread>

namespace win::registry_detail {
namespace {

constexpr int kSchemaVersion = 1;
// A writer of another process holds the hive for a few milliseconds; wait well beyond that.
constexpr int kBusyTimeoutMs = 10000;

// The root is key 1; "Software\Classes" exists from the start because HKEY_CLASSES_ROOT
// stands on it. Values keep the order they were first written in (their rowid).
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

DWORD errorFor(int rc) {
    switch (rc & 0xFF) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return ERROR_BADDB;
    default:
        return ERROR_REGISTRY_IO_FAILED;
    }
}

} // namespace

// A cached statement, reset for its next use when it goes out of scope.
class Hive::Statement {
public:
    Statement(Hive& hive, const char* sql) : hive_(hive), stmt_(hive.prepared(sql)) {}
    ~Statement() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(std::int64_t value) {
        check(sqlite3_bind_int64(stmt_, ++bound_, value));
        return *this;
    }
    Statement& bind(std::string_view text) {
        check(sqlite3_bind_text(stmt_, ++bound_, text.data(), static_cast<int>(text.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bindBlob(const BYTE* data, DWORD size) {
        // A null pointer would bind NULL; an empty value is an empty blob.
        static const BYTE empty = 0;
        check(sqlite3_bind_blob64(stmt_, ++bound_, data ? data : &empty, size, SQLITE_TRANSIENT));
        return *this;
    }
    bool step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            hive_.fail("cannot run a query", rc);
        return false;
    }
    std::int64_t integer(int column) { return sqlite3_column_int64(stmt_, column); }
    std::string text(int column) {
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                 : std::string();
    }
    std::vector<BYTE> blob(int column) {
        auto* p = static_cast<const BYTE*>(sqlite3_column_blob(stmt_, column));
        auto n = static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column));
        return p ? std::vector<BYTE>(p, p + n) : std::vector<BYTE>();
    }
    StoredValue storedValue() { return {text(0), static_cast<DWORD>(integer(1)), blob(2)}; }

private:
    void check(int rc) {
        if (rc != SQLITE_OK)
            hive_.fail("cannot bind a parameter", rc);
    }
    Hive& hive_;
    sqlite3_stmt* stmt_;
    int bound_ = 0;
};

// BEGIN IMMEDIATE takes the write lock at once (waiting for another writer), so a
// read-modify-write inside never meets a changed hive; rolled back unless committed.
class Hive::WriteTransaction {
public:
    explicit WriteTransaction(Hive& hive) : hive_(hive) { hive_.exec("BEGIN IMMEDIATE"); }
    ~WriteTransaction() {
        if (!committed_)
            sqlite3_exec(hive_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    void commit() {
        hive_.exec("COMMIT");
        committed_ = true;
    }

private:
    Hive& hive_;
    bool committed_ = false;
};

Hive::Hive(const std::filesystem::path& file) : file_(file) {
    int rc =
        sqlite3_open_v2(file.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        throw HiveError(errorFor(rc),
                        "cannot open the registry hive " + file.string() + ": " + why);
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    try {
        openSchema();
    } catch (...) {
        for (auto& [sql, stmt] : statements_)
            sqlite3_finalize(stmt);
        sqlite3_close(db_);
        throw;
    }
}

Hive::~Hive() {
    for (auto& [sql, stmt] : statements_)
        sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

// Switching a new hive to WAL needs it to itself for a moment, and SQLite answers "busy" at
// once, without waiting, when another process is opening it too: so wait here.
void Hive::enterWalMode() {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    while (true) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db_, "PRAGMA journal_mode = WAL", -1, &stmt, nullptr);
        std::string mode;
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(stmt);
            if (rc == SQLITE_ROW)
                mode = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            else
                rc = sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        if (rc == SQLITE_ROW && mode == "wal")
            return;
        const bool busy =
            (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED || rc == SQLITE_ROW;
        if (!busy || std::chrono::steady_clock::now() > deadline)
            fail("cannot enter WAL mode", rc);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void Hive::openSchema() {
    enterWalMode();
    // In WAL mode NORMAL still commits atomically; it only skips syncing on every commit.
    exec("PRAGMA synchronous = NORMAL");
    auto version = [this] {
        Statement s(*this, "PRAGMA user_version");
        return s.step() ? s.integer(0) : 0;
    };
    if (version() == kSchemaVersion)
        return;
    WriteTransaction transaction(*this);
    auto found = version();
    if (found == 0)
        exec(kSchema);
    else if (found != kSchemaVersion)
        throw HiveError(ERROR_BADDB, "the registry hive " + file_.string() +
                                         " has an unknown layout (version " +
                                         std::to_string(found) + ")");
    transaction.commit();
}

sqlite3_stmt* Hive::prepared(const char* sql) {
    for (auto& [text, stmt] : statements_)
        if (text == sql)
            return stmt;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK)
        fail("cannot prepare a query", rc);
    statements_.emplace_back(sql, stmt);
    return stmt;
}

void Hive::exec(const char* sql) {
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(sql, rc);
}

void Hive::fail(const char* what, int rc) {
    throw HiveError(errorFor(rc),
                    "registry hive " + file_.string() + ": " + what + ": " + sqlite3_errmsg(db_));
}

bool Hive::keyExists(KeyId key) {
    Statement s(*this, "SELECT 1 FROM keys WHERE id = ?1");
    return s.bind(key).step();
}

void Hive::requireKey(KeyId key) {
    if (!keyExists(key))
        throw HiveError(ERROR_KEY_DELETED, "the key was deleted");
}

std::optional<KeyId> Hive::findKey(KeyId base, const std::vector<std::string_view>& names) {
    KeyId key = base;
    for (auto name : names) {
        Statement s(*this, "SELECT id FROM keys WHERE parent = ?1 AND name = ?2");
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
    WriteTransaction transaction(*this);
    requireKey(base);
    KeyId key = base;
    bool made = false;
    for (auto name : names) {
        Statement find(*this, "SELECT id FROM keys WHERE parent = ?1 AND name = ?2");
        if (find.bind(key).bind(name).step()) {
            key = find.integer(0);
            made = false;
            continue;
        }
        Statement insert(*this, "INSERT INTO keys(parent, name) VALUES (?1, ?2)");
        insert.bind(key).bind(name).step();
        key = sqlite3_last_insert_rowid(db_);
        made = true;
    }
    transaction.commit();
    if (created)
        *created = made;
    return key;
}

bool Hive::hasSubkeys(KeyId key) {
    Statement s(*this, "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1");
    return s.bind(key).step();
}

void Hive::deleteTree(KeyId key) {
    static const std::string values = std::string(kSubtree) + "DELETE FROM vals WHERE key IN tree";
    static const std::string keys = std::string(kSubtree) + "DELETE FROM keys WHERE id IN tree";
    WriteTransaction transaction(*this);
    requireKey(key);
    Statement(*this, values.c_str()).bind(key).step();
    Statement(*this, keys.c_str()).bind(key).step();
    transaction.commit();
}

std::optional<StoredValue> Hive::value(KeyId key, std::string_view name) {
    Statement s(*this, "SELECT name, type, data FROM vals WHERE key = ?1 AND name = ?2");
    if (s.bind(key).bind(name).step())
        return s.storedValue();
    requireKey(key);
    return std::nullopt;
}

void Hive::setValue(KeyId key, std::string_view name, DWORD type, const BYTE* data, DWORD size) {
    WriteTransaction transaction(*this);
    requireKey(key);
    // An existing value keeps its name's case and its place in the enumeration.
    Statement s(*this, "INSERT INTO vals(key, name, type, data) VALUES (?1, ?2, ?3, ?4) "
                       "ON CONFLICT(key, name) DO UPDATE SET type = excluded.type, "
                       "data = excluded.data");
    s.bind(key).bind(name).bind(static_cast<std::int64_t>(type)).bindBlob(data, size).step();
    transaction.commit();
}

bool Hive::deleteValue(KeyId key, std::string_view name) {
    WriteTransaction transaction(*this);
    requireKey(key);
    Statement s(*this, "DELETE FROM vals WHERE key = ?1 AND name = ?2");
    s.bind(key).bind(name).step();
    bool deleted = sqlite3_changes(db_) > 0;
    transaction.commit();
    return deleted;
}

std::optional<std::string> Hive::subkeyAt(KeyId key, DWORD index) {
    Statement s(*this, "SELECT name FROM keys WHERE parent = ?1 ORDER BY name LIMIT 1 OFFSET ?2");
    if (s.bind(key).bind(static_cast<std::int64_t>(index)).step())
        return s.text(0);
    requireKey(key);
    return std::nullopt;
}

std::optional<StoredValue> Hive::valueAt(KeyId key, DWORD index) {
    Statement s(*this, "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY rowid "
                       "LIMIT 1 OFFSET ?2");
    if (s.bind(key).bind(static_cast<std::int64_t>(index)).step())
        return s.storedValue();
    requireKey(key);
    return std::nullopt;
}

} // namespace win::registry_detail
