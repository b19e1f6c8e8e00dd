#include "files/FileAttributeStore.h"

#include "machine/Machine.h"

#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace win::files {
namespace fs = std::filesystem;

namespace {

// One connection per thread, opened again when the machine (or its database) changes.
class Connection {
public:
    ~Connection() { close(); }

    // Nothing when the database does not exist and `create` is false.
    sqlite3* get(bool create) {
        fs::path file = machine::stateFile("file-attributes.db");
        struct stat st;
        bool exists = stat(file.c_str(), &st) == 0;
        if (pid_ != getpid()) {
            // A connection must not cross a fork: the child leaves the parent's alone.
            db_ = nullptr;
            pid_ = getpid();
        }
        if (!exists && !create)
            return nullptr;
        if (db_ && exists && file == file_ && st.st_ino == inode_)
            return db_;
        close();
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            close();
            return nullptr;
        }
        sqlite3_busy_timeout(db_, 10000);
        sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        if (sqlite3_exec(db_,
                         "CREATE TABLE IF NOT EXISTS attributes (path TEXT PRIMARY KEY, "
                         "inode INTEGER NOT NULL, bits INTEGER NOT NULL)",
                         nullptr, nullptr, nullptr) != SQLITE_OK) {
            close();
            return nullptr;
        }
        file_ = file;
        inode_ = stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
        return db_;
    }

private:
    void close() {
        if (db_)
            sqlite3_close(db_);
        db_ = nullptr;
    }

    sqlite3* db_ = nullptr;
    fs::path file_;
    ino_t inode_ = 0;
    pid_t pid_ = getpid();
};

thread_local Connection connection;

class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (db)
            sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    Statement& bind(int index, const std::string& text) {
        sqlite3_bind_text(stmt_, index, text.c_str(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int index, sqlite3_int64 value) {
        sqlite3_bind_int64(stmt_, index, value);
        return *this;
    }
    int step() { return sqlite3_step(stmt_); }
    sqlite3_int64 column(int index) { return sqlite3_column_int64(stmt_, index); }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

std::string key(const fs::path& host) {
    return host.lexically_normal().string();
}

} // namespace

DWORD storedAttributes(const fs::path& host, ino_t inode) {
    Statement select(connection.get(false), "SELECT inode, bits FROM attributes WHERE path = ?");
    if (!select.ok())
        return 0;
    select.bind(1, key(host));
    if (select.step() != SQLITE_ROW)
        return 0;
    if (static_cast<ino_t>(select.column(0)) != inode)
        return 0;
    return static_cast<DWORD>(select.column(1));
}

bool storeAttributes(const fs::path& host, ino_t inode, DWORD bits) {
    if (bits == 0) {
        forgetAttributes(host);
        return true;
    }
    Statement upsert(
        connection.get(true),
        "INSERT INTO attributes (path, inode, bits) VALUES (?, ?, ?) "
        "ON CONFLICT(path) DO UPDATE SET inode = excluded.inode, bits = excluded.bits");
    if (!upsert.ok())
        return false;
    upsert.bind(1, key(host)).bind(2, static_cast<sqlite3_int64>(inode)).bind(3, bits);
    return upsert.step() == SQLITE_DONE;
}

void forgetAttributes(const fs::path& host) {
    Statement remove(connection.get(false), "DELETE FROM attributes WHERE path = ?");
    if (remove.ok()) {
        remove.bind(1, key(host));
        remove.step();
    }
}

void moveAttributes(const fs::path& from, const fs::path& to) {
    sqlite3* db = connection.get(false);
    if (!db)
        return;
    std::string oldKey = key(from);
    std::string newKey = key(to);
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    {
        // The folder itself and everything below it take the new prefix.
        Statement clear(db, "DELETE FROM attributes "
                            "WHERE path = ?1 OR substr(path, 1, length(?1) + 1) = ?1 || '/'");
        clear.bind(1, newKey);
        clear.step();
        Statement rename(db, "UPDATE attributes SET path = ?2 || substr(path, length(?1) + 1) "
                             "WHERE path = ?1 OR substr(path, 1, length(?1) + 1) = ?1 || '/'");
        rename.bind(1, oldKey).bind(2, newKey);
        rename.step();
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

} // namespace win::files
