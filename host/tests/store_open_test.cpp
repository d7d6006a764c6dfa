#include "host/db/library_store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "host/app_state.h"
#include "host/commands/host_notices.h"
#include "host/tests/store_fixture.h"

#ifndef _WIN32
#include <sys/stat.h>

#include <functional>
#include <iostream>
#include <vector>

#include "host/tests/ordinary_user.h"
#endif

namespace fenwa {
namespace {

using testing::StoreFixture;
using testing::TempProfile;

// Each cell ends with `|` and each row with a newline, so a row of 'a' and NULL gives "a|NULL|\n".
// A statement that fails to prepare stays null, stepping it yields no row, and the result is an
// empty string.
std::string text_of(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  std::string all;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      const auto* text = sqlite3_column_text(statement, i);
      // SQLite returns a null pointer for an SQL NULL, which must not be appended to a string.
      // Numbers arrive converted to text.
      all += text ? reinterpret_cast<const char*>(text) : "NULL";
      all += '|';
    }
    all += '\n';
  }
  sqlite3_finalize(statement);
  return all;
}

// Stream buffer iterators copy the bytes unchanged, whitespace included. A file that cannot be
// opened gives an empty string.
std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(StoreOpen, FirstStartCreatesFolderFileSchemaAndSettings) {
  TempProfile profile;
  std::unique_ptr<LibraryStore> store = open_library_store();
  ASSERT_TRUE(std::filesystem::exists(profile.data_dir() / "fenwa.db"));
  sqlite3* db = store->lock().db();
  EXPECT_EQ(text_of(db, "SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_autoindex%' ORDER BY rowid"),
            "table|tracks|\ntable|playlists|\ntable|play_history|\ntable|sqlite_sequence|\n"
            "index|idx_history_played_at|\ntable|favorites|\nindex|idx_favorites_catalog_id|\n"
            "index|idx_favorites_created_at|\ntable|sync_meta|\ntable|blacklist|\nindex|idx_blacklist_created_at|\n"
            "table|scrobble_outbox|\nindex|idx_scrobble_outbox_due|\n");
  EXPECT_EQ(text_of(db, "PRAGMA journal_mode"), "wal|\n");
  EXPECT_EQ(text_of(db, "PRAGMA foreign_keys"), "1|\n");
  EXPECT_EQ(text_of(db, "PRAGMA synchronous"), "1|\n");  // NORMAL
  EXPECT_EQ(text_of(db, "PRAGMA busy_timeout"), "5000|\n");
  EXPECT_EQ(text_of(db, "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info('playlists')"),
            "id|TEXT|0|NULL|1|\nname|TEXT|1|NULL|0|\ndescription|TEXT|0|NULL|0|\nartwork_url|TEXT|0|NULL|0|\n"
            "track_ids|TEXT|0|NULL|0|\ntrack_count|INTEGER|1|0|0|\nlast_modified_date|TEXT|0|NULL|0|\n"
            "updated_at|INTEGER|1|NULL|0|\n");
}

TEST_F(StoreFixture, OpeningTwiceChangesNothing) {
  ok("db_set_sync_meta", {{"key", "k"}, {"value", "v"}});
  const std::string schema = text_of(raw(), "SELECT sql FROM sqlite_master ORDER BY name");
  // Closes the first store before the second opens; the assignment alone would open the new one
  // while the old one still held the file.
  app.store.reset();
  app.store = LibraryStore::open(db_path());
  EXPECT_EQ(text_of(raw(), "SELECT sql FROM sqlite_master ORDER BY name"), schema);
  EXPECT_EQ(ok("db_get_sync_meta", {{"key", "k"}}), "v");
}

TEST(StoreOpen, OldFileGainsLastModifiedDateWithRowsIntact) {
  TempProfile profile;
  std::filesystem::create_directories(profile.data_dir());
  const auto path = profile.data_dir() / "fenwa.db";
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.string().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE playlists (id TEXT PRIMARY KEY, name TEXT NOT NULL, description TEXT, "
                           "artwork_url TEXT, track_ids TEXT, track_count INTEGER NOT NULL DEFAULT 0, "
                           "updated_at INTEGER NOT NULL);"
                           "INSERT INTO playlists VALUES ('p.1', 'Old', 'd', NULL, '[\"1\"]', 1, 42);"
                           "CREATE TABLE sync_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL, updated_at INTEGER "
                           "NOT NULL);"
                           "INSERT INTO sync_meta VALUES ('marker', 'kept', 7);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Closed before the store opens the file, so the upgrade meets no second connection.
    sqlite3_close(db);
  }
  std::unique_ptr<LibraryStore> store = open_library_store();
  sqlite3* db = store->lock().db();
  // The added column comes last and is NULL for the old row, unlike in a new file, where it stands
  // before `updated_at`. The old times 42 and 7 must survive.
  EXPECT_EQ(text_of(db, "SELECT * FROM playlists"), "p.1|Old|d|NULL|[\"1\"]|1|42|NULL|\n");
  EXPECT_EQ(text_of(db, "SELECT * FROM sync_meta"), "marker|kept|7|\n");
  EXPECT_EQ(text_of(db, "SELECT type FROM pragma_table_info('playlists') WHERE name = 'last_modified_date'"),
            "TEXT|\n");
}

TEST(StoreOpen, AFileThatIsNotADatabaseIsSetAsideAndANewStoreMade) {
  TempProfile profile;
  std::filesystem::create_directories(profile.data_dir());
  const auto path = profile.data_dir() / "fenwa.db";
  const std::string garbage(4096, 'x');
  std::ofstream(path, std::ios::binary) << garbage;
  bool reset = false;
  std::unique_ptr<LibraryStore> store = open_library_store(&reset);
  EXPECT_TRUE(reset);
  std::map<std::string, std::string> aside;  // the original name -> what the set-aside file holds
  for (const auto& entry : std::filesystem::directory_iterator(profile.data_dir())) {
    const std::string name = entry.path().filename().string();
    if (const auto mark = name.find(".broken-"); mark != std::string::npos) {
      const std::string original = name.substr(0, mark);
      aside[original] = file_bytes(entry.path());
    }
  }
  EXPECT_EQ(aside["fenwa.db"], garbage);
  sqlite3* db = store->lock().db();
  EXPECT_EQ(text_of(db, "SELECT count(*) FROM tracks"), "0|\n");  // a working, empty store

  store.reset();
  open_library_store(&reset);  // opened as it is from now on
  EXPECT_FALSE(reset);
}

#ifndef _WIN32
// What is at the place of fenwa.db or its journal, made in `file`.
struct Occupant {
  const char* what;
  const char* suffix;  // "" for fenwa.db itself
  std::function<void(const std::filesystem::path&)> make;
  std::filesystem::file_type type;
  bool resets;  // the store starts anew (the database was set aside)
};

TEST(StoreOpen, AnythingButARegularFileAtItsPlaceIsSetAsideWithoutBlocking) {
  using Type = std::filesystem::file_type;
  const auto fifo = [](const std::filesystem::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); };
  const Occupant cases[] = {
      {"a FIFO", "", fifo, Type::fifo, true},
      {"a dangling link", "", [](const auto& file) { std::filesystem::create_symlink("nowhere", file); }, Type::symlink, true},
      {"a link to /dev/zero", "", [](const auto& file) { std::filesystem::create_symlink("/dev/zero", file); },
       Type::symlink, true},
      {"a folder", "", [](const auto& file) { std::filesystem::create_directory(file); }, Type::directory, true},
      {"a FIFO for the journal", "-wal", fifo, Type::fifo, false},
      {"a link for the shared memory", "-shm", [](const auto& file) { std::filesystem::create_symlink("/dev/zero", file); },
       Type::symlink, false},
  };
  for (const Occupant& occupant : cases) {
    SCOPED_TRACE(occupant.what);
    TempProfile profile;
    const auto db = profile.data_dir() / "fenwa.db";
    if (occupant.suffix[0]) {  // beside a store with a row in it
      std::unique_ptr<LibraryStore> store = open_library_store();
      ASSERT_EQ(sqlite3_exec(store->lock().db(), "INSERT INTO sync_meta VALUES ('k', 'v', 1)", nullptr, nullptr, nullptr),
                SQLITE_OK);
    } else {
      std::filesystem::create_directories(profile.data_dir());
    }
    occupant.make(db.string() + occupant.suffix);
    bool reset = false;
    std::unique_ptr<LibraryStore> store = open_library_store(&reset);
    EXPECT_EQ(reset, occupant.resets);
    std::vector<std::filesystem::file_type> aside;
    for (const auto& entry : std::filesystem::directory_iterator(profile.data_dir())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(std::string("fenwa.db") + occupant.suffix + ".broken-", 0) == 0) aside.push_back(entry.symlink_status().type());
    }
    EXPECT_EQ(aside, std::vector<std::filesystem::file_type>{occupant.type});
    EXPECT_EQ(text_of(store->lock().db(), "SELECT count(*) FROM sync_meta"), occupant.resets ? "0|\n" : "1|\n");
  }
}

TEST(StoreOpen, AFolderTheUserMayNotWriteIsReadAndWritesFailWithTheReason) {
  TempProfile profile;
  {
    std::unique_ptr<LibraryStore> store = open_library_store();
    ASSERT_EQ(sqlite3_exec(store->lock().db(), "INSERT INTO sync_meta VALUES ('k', 'v', 1)", nullptr, nullptr, nullptr),
              SQLITE_OK);
  }
  EXPECT_TRUE(testing::as_ordinary_user(profile.root(), [&] {
    std::filesystem::permissions(profile.data_dir(), std::filesystem::perms(0555));
    HeadlessShell shell;
    Runtime runtime{1, 1};
    AppState app{Settings{}, &shell, &runtime};
    app.store = open_library_store();
    const CommandTable table = build_command_table();
    const Answer read = table.call("db_get_sync_meta", {{"key", "k"}}, CallContext{app, ""});
    const Answer write = table.call("db_set_sync_meta", {{"key", "k"}, {"value", "w"}}, CallContext{app, ""});
    if (!read.ok || read.value != "v") std::cerr << "read: " << (read.ok ? read.value.dump() : read.error()) << '\n';
    if (write.ok || write.error().find("read-only") == std::string::npos) std::cerr << "write: " << write.error() << '\n';
    return app.store->read_only() && read.ok && read.value == "v" && !write.ok &&
           write.error().find("the data folder cannot be written") != std::string::npos;
  }));
}
#endif

TEST_F(StoreFixture, TheUiIsToldOnceThatTheCacheWasReset) {
  // Added by hand, because the fixture opens its store directly and no reset takes place. Taking
  // the notices empties the list, hence the empty array on the second call.
  app.notices.push_back(kLocalCacheResetNotice);
  EXPECT_EQ(ok("take_host_notices"), Json::array({"local-cache-reset"}));
  EXPECT_EQ(ok("take_host_notices"), Json::array());
}

TEST(StoreOpen, UncreatableFolderFailsWithTheSystemText) {
  TempProfile profile;
  // A plain file in the folder's place makes creating the data folder fail, even for a user with
  // full rights.
  std::ofstream(profile.root() / "data") << "a file where the folder should be";
  try {
    open_library_store();
    FAIL() << "expected the open to fail";
  } catch (const StoreError& error) {
    EXPECT_STREQ(error.what(), "Not a directory");
  }
}

TEST(StoreClock, WholeSecondsAndZeroBeforeTheEpoch) {
  using std::chrono::milliseconds;
  using std::chrono::system_clock;
  // The fraction is cut off, not rounded: 999 ms past the second still gives that second. Times
  // before 1970 are clamped to 0, whether 1 ms or a whole day early.
  EXPECT_EQ(unix_seconds(system_clock::time_point(milliseconds(1'700'000'000'999))), 1'700'000'000);
  EXPECT_EQ(unix_seconds(system_clock::time_point(milliseconds(-1))), 0);
  EXPECT_EQ(unix_seconds(system_clock::time_point(milliseconds(-86'400'000))), 0);
  const auto now = unix_now_seconds();
  EXPECT_GT(now, 1'700'000'000);
}

TEST_F(StoreFixture, CommandWithoutAnOpenStoreFails) {
  app.store.reset();
  EXPECT_EQ(call("db_get_history").error(), "本地数据库未打开");
}

}  // namespace
}  // namespace fenwa
