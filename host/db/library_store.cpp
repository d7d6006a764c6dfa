#include "host/db/library_store.h"

#include "host/db/schema.h"
#include "host/shell/paths.h"

namespace fenwa {
namespace {

constexpr int kBusyTimeoutMs = 5000;
constexpr const char* kFileName = "fenwa.db";

}  // namespace

std::int64_t unix_seconds(std::chrono::system_clock::time_point time) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
  return seconds < 0 ? 0 : seconds;
}

std::int64_t unix_now_seconds() { return unix_seconds(std::chrono::system_clock::now()); }

std::unique_ptr<LibraryStore> LibraryStore::open(const std::filesystem::path& file, Clock clock) {
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    std::string message = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw StoreError(message);
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  std::unique_ptr<LibraryStore> store(new LibraryStore(db, std::move(clock)));
  {
    Connection connection = store->lock();
    prepare_schema(connection.db());
  }
  return store;
}

LibraryStore::~LibraryStore() { sqlite3_close_v2(db_); }

std::unique_ptr<LibraryStore> open_library_store() {
  const std::filesystem::path folder = paths::local_data_dir();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw StoreError(error.message());
  return LibraryStore::open(folder / kFileName);
}

}  // namespace fenwa
