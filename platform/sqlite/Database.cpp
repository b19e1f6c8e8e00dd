#include "sqlite/Database.h"

#include "machine/FileUpdateLock.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace win::sqlite {
namespace {

// A writer of another process holds the database for a few milliseconds; wait well beyond.
constexpr int kBusyTimeoutMs = 10000;

// The 32-byte header SQLite starts every WAL with: its magic (whose low bit gives the byte
// order of the checksums), the format version, and a checksum of the first 24 bytes.
constexpr std::size_t kWalHeaderSize = 32;
constexpr std::uint32_t kWalMagic = 0x377f0682;
constexpr std::uint32_t kWalVersion = 3007000;

std::uint32_t bigEndian(const unsigned char* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
           std::uint32_t{p[3]};
}

std::uint32_t littleEndian(const unsigned char* p) {
    return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 |
           std::uint32_t{p[0]};
}

bool isSqliteWalHeader(const std::array<unsigned char, kWalHeaderSize>& header) {
    const std::uint32_t magic = bigEndian(header.data());
    if ((magic & ~1u) != kWalMagic || bigEndian(header.data() + 4) != kWalVersion)
        return false;
    const auto word = (magic & 1u) ? bigEndian : littleEndian;
    std::uint32_t s0 = 0, s1 = 0;
    for (std::size_t i = 0; i < 24; i += 8) {
        s0 += word(header.data() + i) + s1;
        s1 += word(header.data() + i + 4) + s0;
    }
    return s0 == bigEndian(header.data() + 24) && s1 == bigEndian(header.data() + 28);
}

// False for a WAL that is there, not empty, and does not begin as SQLite begins one. SQLite
// would take such a file for an empty WAL and show the database without the commits it held.
// A writer rewrites the header in one write while it runs: a second look settles a read that
// met it halfway.
bool walLooksSound(const std::filesystem::path& wal) {
    for (int look = 0; look < 3; ++look) {
        std::ifstream in(wal, std::ios::binary);
        if (!in)
            return true;
        std::array<unsigned char, kWalHeaderSize> header{};
        in.read(reinterpret_cast<char*>(header.data()), header.size());
        if (in.gcount() == 0 ||
            (static_cast<std::size_t>(in.gcount()) == kWalHeaderSize && isSqliteWalHeader(header)))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

} // namespace

Database::Database(const std::filesystem::path& file, const StoreKind& kind)
    : file_(file), kind_(kind), owner_(getpid()) {
    const std::filesystem::path wal = file.string() + "-wal";
    if (!walLooksSound(wal))
        throw DatabaseError(kind_.errors.damaged,
                            damagedText() + ": its log " + wal.string() + " is not an SQLite WAL");
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 && errno == ENOENT)
        createWhole();
    // SQLite would take an empty file for a new database and lay a fresh schema over it.
    if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0)
        throw DatabaseError(kind_.errors.damaged, damagedText() + ": the file is empty");
    connect();
}

Database::Database(const std::filesystem::path& file, const StoreKind& kind, Fresh)
    : file_(file), kind_(kind), owner_(getpid()) {
    connect();
}

// Creators take turns, so that the one that finds the file made by another opens it.
void Database::createWhole() {
    const auto failure = [this](int error) {
        return DatabaseError(kind_.errors.failed, std::string("cannot create the ") + kind_.name +
                                                      " " + file_.string() + ": " +
                                                      std::strerror(error));
    };
    machine::FileUpdateLock lock(file_);
    if (!lock.held())
        throw failure(errno);
    struct stat st {};
    if (::stat(file_.c_str(), &st) == 0 || errno != ENOENT)
        return;
    // SQLite would replay the log of a database that was removed into the new one.
    const std::filesystem::path wal = file_.string() + "-wal";
    unlink(wal.c_str());
    // A file of this name is one a process of this id left when it died.
    const std::filesystem::path temp =
        file_.parent_path() /
        ("." + file_.filename().string() + "." + std::to_string(getpid()) + ".new");
    const auto removeTemp = [&temp] {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            unlink((temp.string() + suffix).c_str());
    };
    removeTemp();
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        throw failure(errno);
    ::close(fd);
    try {
        Database made(temp, kind_, Fresh{});
    } catch (const DatabaseError& e) {
        removeTemp();
        throw DatabaseError(e.code(), std::string("cannot create the ") + kind_.name + " " +
                                          file_.string() + ": " + e.what());
    }
    // Closed, its WAL is checkpointed into the file: the file alone is the database.
    fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    bool placed = fd >= 0 && fsync(fd) == 0;
    int error = errno;
    if (fd >= 0)
        ::close(fd);
    if (placed && ::rename(temp.c_str(), file_.c_str()) != 0) {
        placed = false;
        error = errno;
    }
    if (!placed) {
        removeTemp();
        throw failure(error);
    }
    fd = ::open(file_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        ::close(fd);
    }
}

void Database::connect() {
    int rc =
        sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        close();
        throw DatabaseError(errorFor(rc), std::string("cannot open the ") + kind_.name + " " +
                                              file_.string() + ": " + why);
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    try {
        openSchema();
    } catch (...) {
        close();
        throw;
    }
    struct stat st {};
    if (::stat(file_.c_str(), &st) == 0) {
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

// The commits still in the WAL go into the database file itself, so that the file alone holds
// them once the process is gone (the last connection to close also removes the WAL).
void Database::close() {
    for (auto& [sql, stmt] : statements_)
        sqlite3_finalize(stmt);
    statements_.clear();
    if (db_)
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    sqlite3_close(db_);
    db_ = nullptr;
}

bool Database::stale() const {
    struct stat now {};
    return owner_ != getpid() || ::stat(file_.c_str(), &now) != 0 || now.st_ino != inode_ ||
           now.st_dev != device_;
}

std::string Database::damagedText() const {
    return std::string("the ") + kind_.name + " " + file_.string() + " is damaged";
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

// A damaged page would otherwise show as keys and values that are simply not there.
void Database::checkPages() {
    Statement check(*this, "PRAGMA quick_check(1)");
    std::string verdict = check.step() ? check.text(0) : "no verdict";
    if (verdict != "ok")
        throw DatabaseError(kind_.errors.damaged, damagedText() + ": " + verdict);
}

void Database::openSchema() {
    enterWalMode();
    // In WAL mode NORMAL still commits atomically; it only skips syncing on every commit.
    exec("PRAGMA synchronous = NORMAL");
    checkPages();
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
    const DWORD code = errorFor(rc);
    const std::string store = code == kind_.errors.damaged
                                  ? damagedText()
                                  : std::string(kind_.name) + " " + file_.string();
    throw DatabaseError(code, store + ": " + std::string(what) + ": " + sqlite3_errmsg(db_));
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
