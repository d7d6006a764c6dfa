#include "host/db/schema.h"

#include <set>
#include <string>

#include "host/db/record_sql.h"
#include "host/db/records.h"
#include "host/db/scrobble_outbox.h"

namespace fenwa {
namespace {

// WAL mode stays with the file, but the other two settings belong to the connection and must be
// set at each opening. SQLite ignores foreign_keys inside a transaction, so this batch has to run
// outside one.
constexpr const char* kPragmas =
    "PRAGMA journal_mode = WAL;"
    "PRAGMA foreign_keys = ON;"
    "PRAGMA synchronous = NORMAL;";

// A file made before a column existed gains it (today: playlists'
// `last_modified_date`); the columns it has are left as they are.
template <DescribedRecord Record>
void add_missing_columns(sqlite3* db) {
  std::set<std::string, std::less<>> present;
  // Column 1 of each table_info row is the column's name.
  Statement columns(db, "PRAGMA table_info(" + std::string(Described<Record>::table) + ");");
  while (columns.step()) {
    if (OptionalText name = columns.optional_text(1)) present.insert(std::move(*name));
  }
  for (const FieldOf<Record>& field : Described<Record>::fields) {
    if (!present.contains(field.name)) execute_batch(db, add_column_sql(field).c_str());
  }
}

}  // namespace

std::string schema_sql() {
  std::string sql = "\n";
  sql += create_table_sql<TrackRecord>();
  sql += create_table_sql<PlaylistRecord>();
  sql += create_table_sql<PlayHistoryRecord>();
  // Each index must follow its table. It may not use a column added later, because this batch runs
  // before add_missing_columns and would fail on an older file.
  sql += "CREATE INDEX IF NOT EXISTS idx_history_played_at ON play_history(played_at DESC);\n";
  sql += create_table_sql<FavoriteRecord>();
  sql += "CREATE INDEX IF NOT EXISTS idx_favorites_catalog_id ON favorites(catalog_id);\n";
  sql += "CREATE INDEX IF NOT EXISTS idx_favorites_created_at ON favorites(created_at DESC);\n";
  sql += create_table_sql<SyncMarker>();
  sql += create_table_sql<BlacklistRecord>();
  sql += "CREATE INDEX IF NOT EXISTS idx_blacklist_created_at ON blacklist(created_at DESC);\n";
  return sql;
}

void prepare_schema(sqlite3* db) {
  execute_batch(db, kPragmas);
  execute_batch(db, schema_sql().c_str());
  add_missing_columns<TrackRecord>(db);
  add_missing_columns<PlaylistRecord>(db);
  add_missing_columns<PlayHistoryRecord>(db);
  add_missing_columns<FavoriteRecord>(db);
  add_missing_columns<SyncMarker>(db);
  add_missing_columns<BlacklistRecord>(db);
  scrobble::prepare_outbox_schema(db);
}

}  // namespace fenwa
