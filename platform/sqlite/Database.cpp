#include "sqlite/Database.h"

#include <chrono>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace win::sqlite {
namespace {

// A writer of another process holds the database for a few milliseconds; wait well beyond.
constexpr int kBusyTimeoutMs = 10000;

} // namespace

Database::Database(const std::filesystem::path& file, const StoreKind& kind)
    : file_(file), kind_(kind), owner_(getpid()) {
    int rc =
        sqlite3_open_v2(file.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        close();
        throw DatabaseError(errorFor(rc), std::string("cannot open the ") + kind_.name + " " +
                                              file.string() + ": " + why);
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    try {
        openSchema();
    } catch (...) {
        close();
        throw;
    }
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0) {
        device_ = st.st_dev;
        inode_ = st.st_ino;
    }
}

// A connection inherited through fork belongs to the parent: closing it here could disturb
// the parent's use of the database, so it is left alone.
Database::~Database() {
    if (owner_ == getpid())
        close();
}

void Database::close() {
    for (auto& [sql, stmt] : statements_)
        sqlite3_finalize(stmt);
    statements_.clear();
    sqlite3_close(db_);
    db_ = nullptr;
}

bool Database::stale() const {
    struct stat now {};
    return owner_ != getpid() || ::stat(file_.c_str(), &now) != 0 || now.st_ino != inode_ ||
           now.st_dev != device_;
}

DWORD Database::errorFor(int rc) const {
    switch (rc & 0xFF) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return kind_.errors.damaged;
    default:
        return kind_.errors.failed;
    }
}

// Switching a new database to WAL needs it to itself for a moment, and SQLite answers "busy"
// at once, without waiting, when another process is opening it too: so wait here.
void Database::enterWalMode() {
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

void Database::openSchema() {
    enterWalMode();
    // In WAL mode NORMAL still commits atomically; it only skips syncing on every commit.
    exec("PRAGMA synchronous = NORMAL");
    auto version = [this] {
        Statement s(*this, "PRAGMA user_version");
        return s.step() ? s.integer(0) : 0;
    };
    if (version() == kind_.version)
        return;
    WriteTransaction transaction(*this);
    auto found = version();
    if (found == 0)
        exec(kind_.schema);
    else if (found != kind_.version)
        throw DatabaseError(kind_.errors.damaged,
                            std::string("the ") + kind_.name + " " + file_.string() +
                                " has an unknown layout (version " + std::to_string(found) + ")");
    transaction.commit();
}

sqlite3_stmt* Database::prepared(const char* sql) {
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

void Database::exec(const char* sql) {
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(sql, rc);
}

std::int64_t Database::lastInsertRowid() const {
    return sqlite3_last_insert_rowid(db_);
}

int Database::changes() const {
    return sqlite3_changes(db_);
}

void Database::fail(std::string_view what, int rc) const {
    throw DatabaseError(errorFor(rc), std::string(kind_.name) + " " + file_.string() + ": " +
                                          std::string(what) + ": " + sqlite3_errmsg(db_));
}

Statement::Statement(Database& db, const char* sql) : db_(db), stmt_(db.prepared(sql)) {}

Statement::~Statement() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

void Statement::check(int rc, const char* what) {
    if (rc != SQLITE_OK)
        db_.fail(what, rc);
}

Statement& Statement::bind(std::int64_t value) {
    check(sqlite3_bind_int64(stmt_, ++bound_, value), "cannot bind a parameter");
    return *this;
}

Statement& Statement::bind(std::string_view text) {
    check(sqlite3_bind_text(stmt_, ++bound_, text.data(), static_cast<int>(text.size()),
                            SQLITE_TRANSIENT),
          "cannot bind a parameter");
    return *this;
}

Statement& Statement::bindBlob(const BYTE* data, DWORD size) {
    static const BYTE empty = 0;
    check(sqlite3_bind_blob64(stmt_, ++bound_, data ? data : &empty, size, SQLITE_TRANSIENT),
          "cannot bind a parameter");
    return *this;
}

bool Statement::step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        db_.fail("cannot run a query", rc);
    return false;
}

std::int64_t Statement::integer(int column) {
    return sqlite3_column_int64(stmt_, column);
}

std::string Statement::text(int column) {
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
             : std::string();
}

std::vector<BYTE> Statement::blob(int column) {
    auto* p = static_cast<const BYTE*>(sqlite3_column_blob(stmt_, column));
    auto n = static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column));
    return p ? std::vector<BYTE>(p, p + n) : std::vector<BYTE>();
}

WriteTransaction::WriteTransaction(Database& db) : db_(db) {
    db_.exec("BEGIN IMMEDIATE");
}

WriteTransaction::~WriteTransaction() {
    if (!committed_)
        sqlite3_exec(db_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void WriteTransaction::commit() {
    db_.exec("COMMIT");
    committed_ = true;
}

} // namespace win::sqlite
