/*
 * Keeps the play history, favorites, sync markers and blacklist in SQLite. Each public function
 * takes the store's lock, directly or through run_write, and holds it until its statement is done.
 * The mutex is not recursive, so a function holding the lock must not call another one from here.
 * Times come from the store's clock through the connection, not from the system directly.
 */
#include "host/db/personal_lists.h"

#include <algorithm>
#include <unordered_set>

#include "host/db/record_sql.h"

namespace fenwa {
namespace {

// An absent limit gives the fallback, one above `max` is cut to `max`, and 0 stays 0, which yields
// an empty list. The result is never negative, which SQLite would read as no limit.
std::int64_t effective_limit(std::optional<std::uint32_t> limit, std::uint32_t fallback, std::uint32_t max) {
  return limit ? std::min(*limit, max) : fallback;
}

// Whether `track_id` was recorded at `now` - kPlayWindowSeconds or later. A
// failing check counts as no recent play.
bool played_recently(sqlite3* db, const std::string& track_id, std::int64_t now) {
  try {
    // There is no upper bound: a play stamped later than `now`, as after the clock was set back,
    // also counts as recent.
    Statement select(db,
                     "SELECT id FROM play_history WHERE track_id = ?1 AND played_at >= ?2 "
                     "ORDER BY played_at DESC LIMIT 1");
    select.bind(1, track_id);
    select.bind(2, now - kPlayWindowSeconds);
    return select.step();
  } catch (const StoreError&) {
    return false;
  }
}

// Runs one write statement with its parameters bound by `bind`.
template <typename Bind>
void run_write(LibraryStore& store, std::string_view sql, Bind bind) {
  // Declared before the statement so that it is destroyed after it: the statement is finished
  // while the lock is still held.
  auto connection = store.lock();
  Statement statement(connection.db(), sql);
  // Runs before this function returns, so callers may capture their arguments by reference.
  bind(statement, connection.now());
  // The result is ignored: a delete that matches no row is not an error.
  statement.step();
}

}  // namespace

void record_play(LibraryStore& store, const PlayHistoryInput& play) {
  // One lock spans the check and the insert, so two simultaneous calls for the same track cannot
  // both find no recent play. Both steps also use the same `now`.
  auto connection = store.lock();
  const std::int64_t now = connection.now();
  if (played_recently(connection.db(), play.track_id, now)) return;
  Statement insert(connection.db(), insert_sql<PlayHistoryInput>());
  bind_row(insert, play, now);
  insert.step();
}

std::vector<PlayHistoryRecord> get_history(LibraryStore& store, std::optional<std::uint32_t> limit) {
  auto connection = store.lock();
  Statement select(connection.db(), select_sql<PlayHistoryRecord>() + " ORDER BY played_at DESC LIMIT ?1");
  select.bind(1, effective_limit(limit, kDefaultHistoryLimit, kMaxHistoryLimit));
  return collect_rows(select, read_row<PlayHistoryRecord>);
}

void save_favorites(LibraryStore& store, const std::vector<FavoriteRecord>& favorites) {
  auto connection = store.lock();
  // Unlike the other inserts here, this one passes no clock value to bind_row; the row is bound
  // from the record alone.
  run_batch(connection.db(), insert_sql<FavoriteRecord>(), favorites,
            [](Statement& upsert, const FavoriteRecord& favorite) { bind_row(upsert, favorite); });
}

void remove_favorite(LibraryStore& store, const std::string& id) {
  // One bound value serves both columns, so a favorite with id "a" and catalog_id "b" is removed
  // by either. Both are also what get_favorite_ids hands out.
  run_write(store, "DELETE FROM favorites WHERE id = ?1 OR catalog_id = ?1",
            [&](Statement& statement, std::int64_t) { statement.bind(1, id); });
}

std::vector<std::string> get_favorite_ids(LibraryStore& store) {
  auto connection = store.lock();
  Statement select(connection.db(), "SELECT id, catalog_id FROM favorites");
  std::vector<std::string> ids;
  std::unordered_set<std::string> listed;
  while (select.step()) {
    ids.push_back(select.text(0));
    listed.insert(ids.back());
    OptionalText catalog_id = select.optional_text(1);
    // A catalog id is added only when it is not empty and not yet listed: rows (a, a) and (b, a)
    // give a, b. insert copies the string, so moving it afterwards is fine. The query sets no
    // order, so callers cannot rely on one.
    if (catalog_id && !catalog_id->empty() && listed.insert(*catalog_id).second) ids.push_back(std::move(*catalog_id));
  }
  return ids;
}

std::vector<FavoriteRecord> get_favorites(LibraryStore& store, std::optional<std::uint32_t> limit) {
  auto connection = store.lock();
  Statement select(connection.db(), select_sql<FavoriteRecord>() + " ORDER BY created_at DESC LIMIT ?1");
  select.bind(1, effective_limit(limit, kDefaultFavoritesLimit, kMaxFavoritesLimit));
  return collect_rows(select, read_row<FavoriteRecord>);
}

void set_sync_meta(LibraryStore& store, const std::string& key, const std::string& value) {
  const SyncMarker marker{key, value};
  run_write(store, insert_sql<SyncMarker>(),
            [&](Statement& statement, std::int64_t now) { bind_row(statement, marker, now); });
}

std::optional<std::string> get_sync_meta(LibraryStore& store, const std::string& key) {
  auto connection = store.lock();
  Statement select(connection.db(), "SELECT value FROM sync_meta WHERE key = ?1");
  select.bind(1, key);
  // nullopt means the key has no row, which stays distinct from a stored empty value.
  if (!select.step()) return std::nullopt;
  return select.text(0);
}

void add_to_blacklist(LibraryStore& store, const BlacklistInput& song) {
  run_write(store, insert_sql<BlacklistInput>(),
            [&](Statement& statement, std::int64_t now) { bind_row(statement, song, now); });
}

void remove_from_blacklist(LibraryStore& store, const std::string& catalog_id) {
  run_write(store, "DELETE FROM blacklist WHERE catalog_id = ?1",
            [&](Statement& statement, std::int64_t) { statement.bind(1, catalog_id); });
}

// Neither blacklist query has a limit, so both return the whole table, newest first.
std::vector<std::string> get_blacklist_ids(LibraryStore& store) {
  auto connection = store.lock();
  Statement select(connection.db(), "SELECT catalog_id FROM blacklist ORDER BY created_at DESC");
  return collect_rows(select, [](const Statement& row) { return row.text(0); });
}

std::vector<BlacklistRecord> get_blacklist(LibraryStore& store) {
  auto connection = store.lock();
  Statement select(connection.db(), select_sql<BlacklistRecord>() + " ORDER BY created_at DESC");
  return collect_rows(select, read_row<BlacklistRecord>);
}

}  // namespace fenwa
