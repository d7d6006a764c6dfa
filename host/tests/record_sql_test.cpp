// The statements built from the records' field tables are the store's own
// texts, column by column: the schema, and every SELECT and INSERT the
// commands run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/db/record_sql.h"
#include "host/db/records.h"
#include "host/db/schema.h"

namespace fenwa {
namespace {

// The schema as the store declares it.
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

// The pieces of a statement between commas and line breaks, so that a
// difference names its column.
std::vector<std::string> columns_of(const std::string& sql) {
  std::vector<std::string> pieces(1);
  for (char c : sql) {
    if (c == ',' || c == '\n') {
      pieces.emplace_back();
    } else if (c != ' ' || !pieces.back().empty()) {
      pieces.back() += c;
    }
  }
  return pieces;
}

TEST(RecordSql, TheSchemaIsBuiltColumnByColumnFromTheFieldTables) {
  EXPECT_EQ(columns_of(schema_sql()), columns_of(kSchema));
  EXPECT_EQ(schema_sql(), kSchema);
}

TEST(RecordSql, SelectsAndWritesAreTheStoresTexts) {
  struct Case {
    std::string built;
    const char* expected;
  };
  const Case cases[] = {
      {select_sql<TrackRecord>(),
       "SELECT id, title, artist_name, album_name, artwork_url, duration_ms, raw_json, updated_at FROM tracks"},
      {insert_sql<TrackRecord>(),
       "INSERT INTO tracks (id, title, artist_name, album_name, artwork_url, duration_ms, raw_json, updated_at) "
       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) "
       "ON CONFLICT(id) DO UPDATE SET title = excluded.title, artist_name = excluded.artist_name, "
       "album_name = excluded.album_name, artwork_url = excluded.artwork_url, "
       "duration_ms = excluded.duration_ms, raw_json = excluded.raw_json, updated_at = excluded.updated_at"},
      {select_sql<PlaylistRecord>(),
       "SELECT id, name, description, artwork_url, track_ids, track_count, last_modified_date, updated_at "
       "FROM playlists"},
      {insert_sql<PlaylistRecord>(),
       "INSERT INTO playlists (id, name, description, artwork_url, track_ids, track_count, last_modified_date, "
       "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) "
       "ON CONFLICT(id) DO UPDATE SET name = excluded.name, description = excluded.description, "
       "artwork_url = excluded.artwork_url, track_ids = excluded.track_ids, track_count = excluded.track_count, "
       "last_modified_date = excluded.last_modified_date, updated_at = excluded.updated_at"},
      {insert_sql<PlayHistoryInput>(),
       "INSERT INTO play_history (track_id, track_title, artist_name, artwork_url, played_at) "
       "VALUES (?1, ?2, ?3, ?4, ?5)"},
      {select_sql<PlayHistoryRecord>(),
       "SELECT id, track_id, track_title, artist_name, artwork_url, played_at FROM play_history"},
      {insert_sql<FavoriteRecord>(),
       "INSERT INTO favorites (id, catalog_id, title, artist_name, artwork_url, duration_ms, created_at) "
       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) "
       "ON CONFLICT(id) DO UPDATE SET catalog_id = excluded.catalog_id, title = excluded.title, "
       "artist_name = excluded.artist_name, artwork_url = excluded.artwork_url, "
       "duration_ms = excluded.duration_ms, created_at = excluded.created_at"},
      {select_sql<FavoriteRecord>(),
       "SELECT id, catalog_id, title, artist_name, artwork_url, duration_ms, created_at FROM favorites"},
      {insert_sql<SyncMarker>(),
       "INSERT INTO sync_meta (key, value, updated_at) VALUES (?1, ?2, ?3) "
       "ON CONFLICT(key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at"},
      {insert_sql<BlacklistInput>(),
       "INSERT INTO blacklist (catalog_id, title, artist_name, artwork_url, created_at) "
       "VALUES (?1, ?2, ?3, ?4, ?5) "
       "ON CONFLICT(catalog_id) DO UPDATE SET title = excluded.title, artist_name = excluded.artist_name, "
       "artwork_url = excluded.artwork_url, created_at = excluded.created_at"},
      {select_sql<BlacklistRecord>(), "SELECT catalog_id, title, artist_name, artwork_url, created_at FROM blacklist"},
      {add_column_sql<PlaylistRecord>(Described<PlaylistRecord>::fields[6]),
       "ALTER TABLE playlists ADD COLUMN last_modified_date TEXT;"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(columns_of(c.built), columns_of(c.expected));
    EXPECT_EQ(c.built, c.expected);
  }
}

}  // namespace
}  // namespace fenwa
