#include "host/db/schema.h"

#include <string_view>

#include "host/db/scrobble_outbox.h"
#include "host/db/sqlite_statement.h"

namespace fenwa {
namespace {

constexpr const char* kPragmas =
    "PRAGMA journal_mode = WAL;"
    "PRAGMA foreign_keys = ON;"
    "PRAGMA synchronous = NORMAL;";

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS tracks (
  id TEXT PRIMARY KEY,
  title TEXT NOT NULL,
  artist_name TEXT NOT NULL,
  album_name TEXT,
  artwork_url TEXT,
  duration_ms INTEGER,
  raw_json TEXT,
  updated_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS playlists (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  description TEXT,
  artwork_url TEXT,
  track_ids TEXT,
  track_count INTEGER NOT NULL DEFAULT 0,
  last_modified_date TEXT,
  updated_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS play_history (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  track_id TEXT NOT NULL,
  track_title TEXT NOT NULL,
  artist_name TEXT NOT NULL,
  artwork_url TEXT,
  played_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_history_played_at ON play_history(played_at DESC);
CREATE TABLE IF NOT EXISTS favorites (
  id TEXT PRIMARY KEY,
  catalog_id TEXT,
  title TEXT NOT NULL,
  artist_name TEXT NOT NULL,
  artwork_url TEXT,
  duration_ms INTEGER,
  created_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_favorites_catalog_id ON favorites(catalog_id);
CREATE INDEX IF NOT EXISTS idx_favorites_created_at ON favorites(created_at DESC);
CREATE TABLE IF NOT EXISTS sync_meta (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS blacklist (
  catalog_id TEXT PRIMARY KEY,
  title TEXT NOT NULL,
  artist_name TEXT NOT NULL,
  artwork_url TEXT,
  created_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_blacklist_created_at ON blacklist(created_at DESC);
)sql";

// Files from before playlists had `last_modified_date` gain the column.
void add_last_modified_date(sqlite3* db) {
  Statement columns(db, "PRAGMA table_info(playlists);");
  while (columns.step()) {
    if (columns.optional_text(1) == "last_modified_date") return;
  }
  execute_batch(db, "ALTER TABLE playlists ADD COLUMN last_modified_date TEXT;");
}

}  // namespace

void prepare_schema(sqlite3* db) {
  execute_batch(db, kPragmas);
  execute_batch(db, kSchema);
  add_last_modified_date(db);
  scrobble::prepare_outbox_schema(db);
}

}  // namespace fenwa
