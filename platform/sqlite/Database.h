#pragma once

// One SQLite database of the machine, shared by its processes, kept the one way every store of
// the platform keeps its state: WAL mode (readers never wait for a writer), a busy timeout
// well beyond the few milliseconds a writer holds the file, writes in BEGIN IMMEDIATE
// transactions, and every SQLite result checked. Failures throw DatabaseError carrying the
// Win32 error the store reports them with. A connection serves one thread at a time.

#include "machine/WinTypes.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace win::sqlite {

class DatabaseError : public std::runtime_error {
public:
    DatabaseError(DWORD code, const std::string& text) : std::runtime_error(text), code_(code) {}
    DWORD code() const { return code_; }

private:
    DWORD code_;
};

// The Win32 errors a store reports: `damaged` for a file that is no database, is corrupt or
// has a layout of another version; `failed` for every other failure.
struct ErrorNumbers {
    DWORD damaged;
    DWORD failed;
};

// What a store is: its name in error texts ("registry hive"), its errors, and its layout:
// `schema` makes a new database and sets PRAGMA user_version to `version`.
struct StoreKind {
    const char* name;
    ErrorNumbers errors;
    int version;
    const char* schema;
};

class Database {
public:
    // Opens `file`, creating it: a new database is made whole, with its schema, in a file
    // beside it and renamed into place, so that no crash leaves an empty file, and a second
    // process that creates it at the same time opens the one the first made. An empty file, a
    // database of another version, one that fails SQLite's quick check, or one whose WAL is
    // not SQLite's is refused (and left alone) as damaged. Closing checkpoints the WAL.
    Database(const std::filesystem::path& file, const StoreKind& kind);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::filesystem::path& file() const { return file_; }
    // True when the file was removed or replaced since it was opened, or in a child forked
    // since: such a connection must be opened anew.
    bool stale() const;

    void exec(const char* sql);
    std::int64_t lastInsertRowid() const;
    int changes() const;
    [[noreturn]] void fail(std::string_view what, int rc) const;

private:
    friend class Statement;
    friend class WriteTransaction;
    struct Fresh {};
    // The new empty file `file`, given its schema.
    Database(const std::filesystem::path& file, const StoreKind& kind, Fresh);
    void createWhole();
    void connect();
    // A statement prepared once and kept; `sql` is a string that outlives the database.
    sqlite3_stmt* prepared(const char* sql);
    void enterWalMode();
    void checkPages();
    void openSchema();
    DWORD errorFor(int rc) const;
    // "the <kind> <file> is damaged", the start of every text on a damaged store.
    std::string damagedText() const;
    void close();

    std::filesystem::path file_;
    StoreKind kind_;
    sqlite3* db_ = nullptr;
    std::vector<std::pair<const char*, sqlite3_stmt*>> statements_;
    pid_t owner_ = 0;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

// A kept statement, bound from its first parameter on and reset for its next use when it
// goes out of scope.
class Statement {
public:
    Statement(Database& db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(std::int64_t value);
    Statement& bind(std::string_view text);
    // An empty or missing value binds an empty blob, not NULL.
    Statement& bindBlob(const BYTE* data, DWORD size);
    // True for a row, false when done.
    bool step();

    std::int64_t integer(int column);
    std::string text(int column);
    std::vector<BYTE> blob(int column);

private:
    void check(int rc, const char* what);
    Database& db_;
    sqlite3_stmt* stmt_;
    int bound_ = 0;
};

// BEGIN IMMEDIATE takes the write lock at once (waiting for another writer), so a
// read-modify-write inside never meets a changed database; rolled back unless committed.
class WriteTransaction {
public:
    explicit WriteTransaction(Database& db);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    void commit();

private:
    Database& db_;
    bool committed_ = false;
};

} // namespace win::sqlite
