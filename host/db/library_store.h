#pragma once
// The local library store: one SQLite connection to fenwa.db for the life of
// the process, behind one lock. Every store command takes the lock for its
// whole duration; nothing else touches the connection.
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

#include "host/db/sqlite_statement.h"

namespace fenwa {

// Whole seconds since the Unix epoch (fraction dropped), 0 before the epoch.
std::int64_t unix_seconds(std::chrono::system_clock::time_point time);
// The store's clock: unix_seconds of the current system time.
std::int64_t unix_now_seconds();

class LibraryStore {
 public:
  using Clock = std::function<std::int64_t()>;

  // Opens (creating when missing) the database at `file` and brings it to the
  // current schema. `clock` gives every timestamp the store writes. Throws
  // StoreError with SQLite's message.
  static std::unique_ptr<LibraryStore> open(const std::filesystem::path& file, Clock clock = unix_now_seconds);
  // Opens an existing database at `file` for reading only, for a folder the
  // user may not write: its schema as it is, every write refused. Throws
  // StoreError with SQLite's message.
  static std::unique_ptr<LibraryStore> open_read_only(const std::filesystem::path& file);

  ~LibraryStore();
  LibraryStore(const LibraryStore&) = delete;
  LibraryStore& operator=(const LibraryStore&) = delete;

  // The connection, held for as long as this object lives.
  class Connection {
   public:
    sqlite3* db() const { return db_; }
    std::int64_t now() const { return clock_(); }

   private:
    friend class LibraryStore;
    Connection(std::mutex& mutex, sqlite3* db, const Clock& clock) : lock_(mutex), db_(db), clock_(clock) {}
    std::unique_lock<std::mutex> lock_;
    sqlite3* db_;
    const Clock& clock_;
  };
  Connection lock() { return Connection(mutex_, db_, clock_); }
  bool read_only() const { return read_only_; }

 private:
  LibraryStore(sqlite3* db, Clock clock, bool read_only = false)
      : db_(db), clock_(std::move(clock)), read_only_(read_only) {}

  std::mutex mutex_;
  sqlite3* db_;
  Clock clock_;
  bool read_only_;
};

// The application's store: fenwa.db in the local data folder, creating the
// folder when missing. A file that is not a database, a damaged one, or
// anything but a regular file at its place or its journal's (a link, a
// folder, a FIFO, a device: never handed to SQLite) is set aside (with its
// journal files) and a new empty store made; `reset` then becomes true. A
// store that cannot be opened for writing but can be read (a data folder the
// user may not write) is opened read-only. Throws StoreError with the failure's text (the
// operating system's for the folder, SQLite's for the file).
std::unique_ptr<LibraryStore> open_library_store(bool* reset = nullptr);

}  // namespace fenwa
