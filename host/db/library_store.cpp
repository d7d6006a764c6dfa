/*
 * Turns a file path into a ready SQLite connection whose schema is current, and recovers when the
 * application's own file is damaged. Recovery runs in a fixed order: try to open, probe the file
 * read-only after a failure, move it aside only if the probe blames its contents, then open again.
 * A failure of another kind reaches the caller with the file left in place.
 */
#include "host/db/library_store.h"

#include "host/db/schema.h"
#include "host/shell/paths.h"
#include "host/shell/set_aside.h"

namespace fenwa {
namespace {

// Another connection's lock is waited out for up to 5 seconds before a call fails as busy.
constexpr int kBusyTimeoutMs = 5000;
constexpr const char* kFileName = "fenwa.db";

// The file's name as SQLite takes it on every platform: UTF-8.
std::string sqlite_name(const std::filesystem::path& file) {
  const std::u8string name = file.u8string();
  return std::string(name.begin(), name.end());
}

// Whether SQLite finds the file is not a database, or a damaged one (as
// opposed to a folder it cannot write, a lock, a full disk).
bool is_unusable_database(const std::filesystem::path& file) {
  // Opening alone does not read the file's header, so the query is what brings damage to light.
  // Extended codes carry the primary code in their low byte: 267 & 0xff is 11, SQLITE_CORRUPT.
  sqlite3* db = nullptr;
  int code = sqlite3_open_v2(sqlite_name(file).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  if (code == SQLITE_OK) {
    sqlite3_extended_result_codes(db, 1);
    code = sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
  }
  sqlite3_close(db);
  return (code & 0xff) == SQLITE_NOTADB || (code & 0xff) == SQLITE_CORRUPT;
}

}  // namespace

std::int64_t unix_seconds(std::chrono::system_clock::time_point time) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
  return seconds < 0 ? 0 : seconds;
}

std::int64_t unix_now_seconds() { return unix_seconds(std::chrono::system_clock::now()); }

std::unique_ptr<LibraryStore> LibraryStore::open(const std::filesystem::path& file, Clock clock) {
  sqlite3* db = nullptr;
  // NOMUTEX drops SQLite's own locking of the connection; the store's mutex has to serialise its
  // use instead.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(sqlite_name(file).c_str(), &db, flags, nullptr) != SQLITE_OK) {
    // SQLite can hand back a handle even on failure. The message belongs to it, so it is copied
    // before the close.
    std::string message = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw StoreError(message);
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  // The store owns the handle from here, so a throw from prepare_schema still closes it.
  std::unique_ptr<LibraryStore> store(new LibraryStore(db, std::move(clock)));
  {
    Connection connection = store->lock();
    prepare_schema(connection.db());
  }
  return store;
}

LibraryStore::~LibraryStore() { sqlite3_close_v2(db_); }

std::unique_ptr<LibraryStore> open_library_store(bool* reset) {
  const std::filesystem::path folder = paths::local_data_dir();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw StoreError(error.message());
  const std::filesystem::path file = folder / kFileName;
  if (reset) *reset = false;
  try {
    return LibraryStore::open(file);
  } catch (const StoreError&) {
    if (!is_unusable_database(file)) throw;
  }
  try {
    // The journal files move too, since SQLite would pair a leftover one with the new database.
    // symlink_status looks at a link itself, so a dangling link also counts as present.
    for (const char* suffix : {"", "-wal", "-shm"}) {
      const std::filesystem::path part = file.string() + suffix;
      if (std::filesystem::exists(std::filesystem::symlink_status(part))) set_aside(part);
    }
  } catch (const std::filesystem::filesystem_error& failure) {
    throw StoreError(failure.code().message());
  }
  // Set before the second open: if that throws, the caller still learns that the old file was
  // moved.
  if (reset) *reset = true;
  return LibraryStore::open(file);
}

}  // namespace fenwa
