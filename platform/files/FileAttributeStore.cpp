#include "files/FileAttributeStore.h"

#include "files/Files.h"
#include "machine/Machine.h"
#include "sqlite/Database.h"

#include <memory>
#include <string>

namespace win::files {
namespace fs = std::filesystem;

namespace {

// Databases made before the layout had a version hold the same table: IF NOT EXISTS takes
// them as version 1.
constexpr sqlite::StoreKind kAttributeStore = {
    "file attribute store",
    {ERROR_FILE_CORRUPT, ERROR_IO_DEVICE},
    1,
    "CREATE TABLE IF NOT EXISTS attributes (path TEXT PRIMARY KEY, inode INTEGER NOT NULL, "
    "bits INTEGER NOT NULL); PRAGMA user_version = 1;"};

constexpr const char* kSelect = "SELECT inode, bits FROM attributes WHERE path = ?1";
constexpr const char* kUpsert =
    "INSERT INTO attributes (path, inode, bits) VALUES (?1, ?2, ?3) "
    "ON CONFLICT(path) DO UPDATE SET inode = excluded.inode, bits = excluded.bits";
constexpr const char* kDelete = "DELETE FROM attributes WHERE path = ?1";
// The folder itself and everything below it.
constexpr const char* kDeleteTree =
    "DELETE FROM attributes WHERE path = ?1 OR substr(path, 1, length(?1) + 1) = ?1 || '/'";
constexpr const char* kRenameTree =
    "UPDATE attributes SET path = ?2 || substr(path, length(?1) + 1) "
    "WHERE path = ?1 OR substr(path, 1, length(?1) + 1) = ?1 || '/'";

// One connection per thread, opened again when the machine changes, its database was
// replaced, or in a forked child.
thread_local std::unique_ptr<sqlite::Database> connection;

// Nothing when the database does not exist and `create` is false: no file has attributes.
sqlite::Database* database(bool create) {
    fs::path file = machine::stateFile("file-attributes.db");
    if (connection && (connection->file() != file || connection->stale()))
        connection.reset();
    if (!connection) {
        std::error_code ec;
        if (!create && !fs::exists(file, ec))
            return nullptr;
        connection = std::make_unique<sqlite::Database>(file, kAttributeStore);
    }
    return connection.get();
}

std::string key(const fs::path& host) {
    return host.lexically_normal().string();
}

// Runs `call` on the store; false with the last error set when the store fails.
template <class Call> bool guarded(Call&& call) {
    try {
        call();
        return true;
    } catch (const sqlite::DatabaseError& e) {
        SetLastError(e.code());
    } catch (const std::exception&) {
        SetLastError(ERROR_IO_DEVICE);
    }
    return false;
}

} // namespace

std::optional<DWORD> storedAttributes(const fs::path& host, ino_t inode) {
    DWORD bits = 0;
    bool read = guarded([&] {
        sqlite::Database* db = database(false);
        if (!db)
            return;
        sqlite::Statement select(*db, kSelect);
        if (select.bind(key(host)).step() && static_cast<ino_t>(select.integer(0)) == inode)
            bits = static_cast<DWORD>(select.integer(1));
    });
    return read ? std::optional<DWORD>(bits) : std::nullopt;
}

bool storeAttributes(const fs::path& host, ino_t inode, DWORD bits) {
    if (bits == 0)
        return forgetAttributes(host);
    return guarded([&] {
        sqlite::Statement upsert(*database(true), kUpsert);
        upsert.bind(key(host))
            .bind(static_cast<std::int64_t>(inode))
            .bind(std::int64_t{bits})
            .step();
    });
}

bool forgetAttributes(const fs::path& host) {
    return guarded([&] {
        if (sqlite::Database* db = database(false))
            sqlite::Statement(*db, kDelete).bind(key(host)).step();
    });
}

bool moveAttributes(const fs::path& from, const fs::path& to) {
    return guarded([&] {
        sqlite::Database* db = database(false);
        if (!db)
            return;
        sqlite::WriteTransaction transaction(*db);
        sqlite::Statement(*db, kDeleteTree).bind(key(to)).step();
        sqlite::Statement(*db, kRenameTree).bind(key(from)).bind(key(to)).step();
        transaction.commit();
    });
}

} // namespace win::files
