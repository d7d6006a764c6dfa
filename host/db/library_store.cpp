#include "host/db/library_store.h"

#include <cctype>
#include <initializer_list>
#include <string_view>
#include <system_error>

#include "host/db/schema.h"
#include "host/platform/paths.h"
#include "host/platform/set_aside.h"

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

// A read-only URI of `file`: no journal is made, and `immutable` also reads a
// WAL database whose shared-memory file cannot be made beside it.
std::string read_only_uri(const std::filesystem::path& file, bool immutable) {
  const std::u8string generic = file.generic_u8string();
  std::string path(generic.begin(), generic.end());
  if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
  std::string uri = "file://";
  for (const unsigned char c : path) {
    if (std::isalnum(c) || std::string_view("-._~/:").find(static_cast<char>(c)) != std::string_view::npos) {
      uri += static_cast<char>(c);
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 0xf];
    }
  }
  return uri + (immutable ? "?mode=ro&immutable=1" : "?mode=ro");
}

// Whether `part` is missing or a regular file (not a link, folder, FIFO or
// device, which SQLite would follow, fail on, or block opening).
bool is_regular_or_missing(const std::filesystem::path& part) {
  std::error_code error;
  const std::filesystem::file_type type = std::filesystem::symlink_status(part, error).type();
  // A status that cannot be read (a folder the user may not search) is left to SQLite to report.
  return error || type == std::filesystem::file_type::regular || type == std::filesystem::file_type::not_found;
}

// Sets aside the parts of `file` named by `suffixes` that are present (with
// `present`) or only those that are not regular files.
void set_aside_parts(const std::filesystem::path& file, std::initializer_list<const char*> suffixes, bool present) {
  try {
    for (const char* suffix : suffixes) {
      const std::filesystem::path part = file.string() + suffix;
      const bool aside = present ? std::filesystem::exists(std::filesystem::symlink_status(part))
                                 : !is_regular_or_missing(part);
      if (aside) set_aside(part);
    }
  } catch (const std::filesystem::filesystem_error& failure) {
    throw StoreError(failure.code().message());
  }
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

std::unique_ptr<LibraryStore> LibraryStore::open_read_only(const std::filesystem::path& file) {
  std::string message;
  for (const bool immutable : {false, true}) {
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    int code = sqlite3_open_v2(read_only_uri(file, immutable).c_str(), &db, flags, nullptr);
    if (code == SQLITE_OK) {
      sqlite3_extended_result_codes(db, 1);
      sqlite3_busy_timeout(db, kBusyTimeoutMs);
      code = sqlite3_exec(db, "PRAGMA foreign_keys = ON; SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    }
    if (code == SQLITE_OK) return std::unique_ptr<LibraryStore>(new LibraryStore(db, unix_now_seconds, true));
    message = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
  }
  throw StoreError(message);
}

LibraryStore::~LibraryStore() { sqlite3_close_v2(db_); }

std::unique_ptr<LibraryStore> open_library_store(bool* reset) {
  const std::filesystem::path folder = paths::local_data_dir();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw StoreError(error.message());
  const std::filesystem::path file = folder / kFileName;
  if (reset) *reset = false;
  // Never handed to SQLite: a journal that is not a regular file (it holds
  // nothing) is set aside alone; the database itself, with its journals.
  set_aside_parts(file, {"-wal", "-shm"}, false);
  const bool regular = is_regular_or_missing(file);
  if (regular) {
    try {
      return LibraryStore::open(file);
    } catch (const StoreError& failure) {
      if (!is_unusable_database(file)) {
        std::error_code missing;
        if (!std::filesystem::exists(file, missing)) throw;
        try {
          return LibraryStore::open_read_only(file);
        } catch (const StoreError&) {
          throw failure;
        }
      }
    }
  }
  set_aside_parts(file, {"", "-wal", "-shm"}, true);
  if (reset) *reset = true;
  return LibraryStore::open(file);
}

}  // namespace fenwa
