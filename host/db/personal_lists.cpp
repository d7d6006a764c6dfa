/*
 * Reads and writes the user's lists as single SQL statements on the shared connection. Each
 * function takes the store's lock first, prepares and binds a statement, and steps it; the
 * statement is destroyed before the lock is released because it is declared later. The lock is not
 * recursive, so a helper used under it takes the raw connection, as played_recently does, and
 * run_write must not be called while it is held. Rows are copied into records before the lock
 * goes, so results stay valid afterwards.
 */
#include "host/db/personal_lists.h"

#include <algorithm>
#include <unordered_set>

namespace fenwa {
namespace {

// With a maximum of 100, a limit of 5000 becomes 100 and 20 stays 20; 0 stays 0 and yields no
// rows. The unsigned input keeps the result from going negative, which SQLite would read as no
// limit.
std::int64_t effective_limit(std::optional<std::uint32_t> limit, std::uint32_t fallback, std::uint32_t max) {
  return limit ? std::min(*limit, max) : fallback;
}

// Whether `track_id` was recorded at `now` - kPlayWindowSeconds or later. A
// failing check counts as no recent play.
bool played_recently(sqlite3* db, const std::string& track_id, std::int64_t now) {
  // The caller must already hold the lock. The bound is inclusive: at 1000 a play recorded at 995
  // counts, one at 994 does not.
  try {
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
void run_write(LibraryStore& store, const char* sql, Bind bind) {
  // `bind` also receives the store's time, read under the lock, and may ignore it. Texts are bound
  // without a copy, so whatever `bind` refers to must live until the step is done.
  auto connection = store.lock();
  Statement statement(connection.db(), sql);
  bind(statement, connection.now());
  statement.step();
}

}  // namespace

// The check and the insert share one lock and one reading of the clock, so two calls through this
// store cannot both find no recent play and both insert. An absorbed play does not move the stored
// time: after a play at 100, one at 104 is dropped, but one at 106 is recorded, because 100 is
// then older than 101.
void record_play(LibraryStore& store, const PlayHistoryInput& play) {
  auto connection = store.lock();
  const std::int64_t now = connection.now();
  if (played_recently(connection.db(), play.track_id, now)) return;
  Statement insert(connection.db(),
                   "INSERT INTO play_history (track_id, track_title, artist_name, artwork_url, played_at) "
                   "VALUES (?1, ?2, ?3, ?4, ?5)");
  insert.bind(1, play.track_id);
  insert.bind(2, play.track_title);
  insert.bind(3, play.artist_name);
  insert.bind(4, play.artwork_url);
  insert.bind(5, now);
  insert.step();
}

std::vector<PlayHistoryRecord> get_history(LibraryStore& store, std::optional<std::uint32_t> limit) {
  auto connection = store.lock();
  // Plays with the same second have no defined order among themselves.
  Statement select(connection.db(),
                   "SELECT id, track_id, track_title, artist_name, artwork_url, played_at FROM play_history "
                   "ORDER BY played_at DESC LIMIT ?1");
  select.bind(1, effective_limit(limit, kDefaultHistoryLimit, kMaxHistoryLimit));
  return collect_rows(select, [](const Statement& row) {
    // The numbers are positions in the SELECT list, so the two must change together. Only
    // artwork_url may be null here; text() throws on a null.
    return PlayHistoryRecord{row.integer(0), row.text(1), row.text(2), row.text(3), row.optional_text(4),
                             row.integer(5)};
  });
}

void save_favorites(LibraryStore& store, const std::vector<FavoriteRecord>& favorites) {
  auto connection = store.lock();
  // A conflict on id overwrites every other column, so an absent optional value in the batch
  // clears the stored one. created_at comes from the record and not from the store's clock, which
  // keeps the caller's order in get_favorites.
  run_batch(connection.db(),
            "INSERT INTO favorites (id, catalog_id, title, artist_name, artwork_url, duration_ms, created_at) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) "
            "ON CONFLICT(id) DO UPDATE SET catalog_id = excluded.catalog_id, title = excluded.title, "
            "artist_name = excluded.artist_name, artwork_url = excluded.artwork_url, "
            "duration_ms = excluded.duration_ms, created_at = excluded.created_at",
            favorites, [](Statement& upsert, const FavoriteRecord& favorite) {
              upsert.bind(1, favorite.id);
              upsert.bind(2, favorite.catalog_id);
              upsert.bind(3, favorite.title);
              upsert.bind(4, favorite.artist_name);
              upsert.bind(5, favorite.artwork_url);
              upsert.bind(6, favorite.duration_ms);
              upsert.bind(7, favorite.created_at);
            });
}

void remove_favorite(LibraryStore& store, const std::string& id) {
  // Both places name ?1, so one bind serves them. Matching no row is not an error.
  run_write(store, "DELETE FROM favorites WHERE id = ?1 OR catalog_id = ?1",
            [&](Statement& statement, std::int64_t) { statement.bind(1, id); });
}

std::vector<std::string> get_favorite_ids(LibraryStore& store) {
  auto connection = store.lock();
  Statement select(connection.db(), "SELECT id, catalog_id FROM favorites");
  std::vector<std::string> ids;
  // Guards only the catalogue ids against repeats. Rows (a, b) and (c, b) give a, b, c; rows (a,
  // b) and (b, null) give a, b, b, because a row's own id is added without a check.
  std::unordered_set<std::string> listed;
  while (select.step()) {
    ids.push_back(select.text(0));
    listed.insert(ids.back());
    OptionalText catalog_id = select.optional_text(1);
    // insert copies the text into the set before push_back moves it away, so the test has to come
    // first.
    if (catalog_id && !catalog_id->empty() && listed.insert(*catalog_id).second) ids.push_back(std::move(*catalog_id));
  }
  return ids;
}

std::vector<FavoriteRecord> get_favorites(LibraryStore& store, std::optional<std::uint32_t> limit) {
  auto connection = store.lock();
  Statement select(connection.db(),
                   "SELECT id, catalog_id, title, artist_name, artwork_url, duration_ms, created_at FROM favorites "
                   "ORDER BY created_at DESC LIMIT ?1");
  // Without a limit 500 is bound; a request for 2000 is cut to 1000.
  select.bind(1, effective_limit(limit, kDefaultFavoritesLimit, kMaxFavoritesLimit));
  return collect_rows(select, [](const Statement& row) {
    return FavoriteRecord{row.text(0),          row.optional_text(1),    row.text(2),   row.text(3),
                          row.optional_text(4), row.optional_integer(5), row.integer(6)};
  });
}

void set_sync_meta(LibraryStore& store, const std::string& key, const std::string& value) {
  // One row per key: a second write replaces the value and stamps it with the store's current
  // time.
  run_write(store,
            "INSERT INTO sync_meta (key, value, updated_at) VALUES (?1, ?2, ?3) "
            "ON CONFLICT(key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at",
            [&](Statement& statement, std::int64_t now) {
              statement.bind(1, key);
              statement.bind(2, value);
              statement.bind(3, now);
            });
}

std::optional<std::string> get_sync_meta(LibraryStore& store, const std::string& key) {
  auto connection = store.lock();
  Statement select(connection.db(), "SELECT value FROM sync_meta WHERE key = ?1");
  select.bind(1, key);
  // Separates a key never written from one stored with an empty text, which comes back as an empty
  // string.
  if (!select.step()) return std::nullopt;
  return select.text(0);
}

void add_to_blacklist(LibraryStore& store, const BlacklistInput& song) {
  // Blocking a song again moves it to the front of the newest-first lists, since created_at is
  // replaced as well. A missing artwork_url clears the stored one.
  run_write(store,
            "INSERT INTO blacklist (catalog_id, title, artist_name, artwork_url, created_at) "
            "VALUES (?1, ?2, ?3, ?4, ?5) "
            "ON CONFLICT(catalog_id) DO UPDATE SET title = excluded.title, artist_name = excluded.artist_name, "
            "artwork_url = excluded.artwork_url, created_at = excluded.created_at",
            [&](Statement& statement, std::int64_t now) {
              statement.bind(1, song.catalog_id);
              statement.bind(2, song.title);
              statement.bind(3, song.artist_name);
              statement.bind(4, song.artwork_url);
              statement.bind(5, now);
            });
}

void remove_from_blacklist(LibraryStore& store, const std::string& catalog_id) {
  // Removing a song that is not blocked changes nothing and raises no error.
  run_write(store, "DELETE FROM blacklist WHERE catalog_id = ?1",
            [&](Statement& statement, std::int64_t) { statement.bind(1, catalog_id); });
}

std::vector<std::string> get_blacklist_ids(LibraryStore& store) {
  auto connection = store.lock();
  // No limit is applied here or in get_blacklist, so the result grows with the table.
  Statement select(connection.db(), "SELECT catalog_id FROM blacklist ORDER BY created_at DESC");
  return collect_rows(select, [](const Statement& row) { return row.text(0); });
}

std::vector<BlacklistRecord> get_blacklist(LibraryStore& store) {
  auto connection = store.lock();
  Statement select(connection.db(),
                   "SELECT catalog_id, title, artist_name, artwork_url, created_at FROM blacklist "
                   "ORDER BY created_at DESC");
  return collect_rows(select, [](const Statement& row) {
    return BlacklistRecord{row.text(0), row.text(1), row.text(2), row.optional_text(3), row.integer(4)};
  });
}

}  // namespace fenwa
