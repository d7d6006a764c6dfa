/*
 * Reads and writes the tracks and playlists tables. Writers pass a whole batch to run_batch as an
 * upsert, and readers pair a shared column list with a row function that picks the values out by
 * position. Each function that reaches the database first takes the store's lock, whose object
 * also supplies the connection and the clock. The lookup by many ids splits them over several
 * statements, then restores the requested order in memory after the lock is released.
 */
#include "host/db/track_cache.h"

#include <algorithm>

namespace fenwa {
namespace {

// The order of these columns is a contract with track_row, which reads them by number. The text
// ends at the table name, so callers append their clause with a leading space.
constexpr const char* kTrackColumns =
    "SELECT id, title, artist_name, album_name, artwork_url, duration_ms, raw_json, updated_at FROM tracks";
constexpr const char* kPlaylistColumns =
    "SELECT id, name, description, artwork_url, track_ids, track_count, last_modified_date, updated_at "
    "FROM playlists";

// A NULL in id, title, artist_name or updated_at throws StoreError and fails the whole read; the
// other columns may be NULL and become nullopt.
TrackRecord track_row(const Statement& row) {
  return {row.text(0),          row.text(1),          row.text(2),
          row.optional_text(3), row.optional_text(4), row.optional_integer(5),
          row.optional_text(6), row.integer(7)};
}

// Follows the order of kPlaylistColumns. `track_ids` is one text value and may be NULL, while
// `track_count` must be an integer.
PlaylistRecord playlist_row(const Statement& row) {
  return {row.text(0),          row.text(1),    row.optional_text(2),  row.optional_text(3),
          row.optional_text(4), row.integer(5), row.optional_text(6), row.integer(7)};
}

// "?,?,...,?" with `count` placeholders.
std::string placeholders(std::size_t count) {
  std::string text;
  // Slightly more than needed: three placeholders make "?,?,?", five characters, and six are
  // reserved.
  text.reserve(count * 2);
  for (std::size_t i = 0; i < count; ++i) text += i ? ",?" : "?";
  return text;
}

}  // namespace

void save_tracks(LibraryStore& store, const std::vector<TrackRecord>& tracks) {
  auto connection = store.lock();
  // Read once, so tracks written together carry equal times.
  const std::int64_t now = connection.now();
  // On a known id every other column is replaced, including by NULL: saving a track without an
  // album clears the stored one. If an id occurs twice in the batch, the later entry wins.
  run_batch(connection.db(),
            "INSERT INTO tracks (id, title, artist_name, album_name, artwork_url, duration_ms, raw_json, updated_at) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) "
            "ON CONFLICT(id) DO UPDATE SET title = excluded.title, artist_name = excluded.artist_name, "
            "album_name = excluded.album_name, artwork_url = excluded.artwork_url, "
            "duration_ms = excluded.duration_ms, raw_json = excluded.raw_json, updated_at = excluded.updated_at",
            tracks, [now](Statement& upsert, const TrackRecord& track) {
              // Binding keeps only a view of the text, which holds because `track` refers to an
              // element of the caller's vector that outlives the step.
              upsert.bind(1, track.id);
              upsert.bind(2, track.title);
              upsert.bind(3, track.artist_name);
              upsert.bind(4, track.album_name);
              upsert.bind(5, track.artwork_url);
              upsert.bind(6, track.duration_ms);
              upsert.bind(7, track.raw_json);
              upsert.bind(8, now);
            });
}

std::optional<TrackRecord> get_track(LibraryStore& store, const std::string& id) {
  // Declared before the statement, so the statement is destroyed first, while the lock is still
  // held.
  auto connection = store.lock();
  Statement select(connection.db(), std::string(kTrackColumns) + " WHERE id = ?1");
  select.bind(1, id);
  // One step is enough: `id` is unique, as the upsert's conflict clause requires, so there is at
  // most one row.
  if (!select.step()) return std::nullopt;
  return track_row(select);
}

std::vector<TrackRecord> get_tracks_by_ids(LibraryStore& store, const std::vector<std::string>& ids) {
  // Returns before taking the lock, and keeps an empty request away from the database.
  if (ids.empty()) return {};
  std::vector<TrackRecord> rows;
  {
    // One lock spans all the statements, so other holders of it cannot change rows between two
    // chunks. It ends with this block, leaving the sorting outside.
    auto connection = store.lock();
    for (std::size_t start = 0; start < ids.size(); start += kIdsPerStatement) {
      // For 1200 ids the chunks are 500, 500 and 200.
      const std::size_t count = std::min(kIdsPerStatement, ids.size() - start);
      Statement select(connection.db(), std::string(kTrackColumns) + " WHERE id IN (" + placeholders(count) + ")");
      // Parameters count from 1 but ids from 0: in the second chunk, i = 0 binds ids[500] to
      // parameter 1.
      for (std::size_t i = 0; i < count; ++i) select.bind(static_cast<int>(i + 1), ids[start + i]);
      while (select.step()) rows.push_back(track_row(select));
    }
  }
  // In the order asked for, each song once (an id repeated in `ids`, or
  // found by two statements, answers once).
  std::vector<std::size_t> by_id(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) by_id[i] = i;
  // Sorts row indexes instead of rows, using the same string comparison as the binary search
  // below, which depends on it. Rows with equal ids end up side by side.
  std::sort(by_id.begin(), by_id.end(), [&rows](std::size_t a, std::size_t b) { return rows[a].id < rows[b].id; });
  std::vector<bool> taken(rows.size());
  std::vector<std::size_t> order;
  order.reserve(rows.size());
  for (const std::string& id : ids) {
    // Lands on the first of any equal rows, so a song fetched by two chunks resolves to the same
    // index each time.
    auto found = std::lower_bound(by_id.begin(), by_id.end(), id,
                                  [&rows](std::size_t row, const std::string& key) { return rows[row].id < key; });
    // The end check must come first, as it guards the dereference. With rows a, b and ids b, a, b,
    // x, the order becomes 1, 0: the second b is taken and x is not found.
    if (found == by_id.end() || rows[*found].id != id || taken[*found]) continue;
    taken[*found] = true;
    order.push_back(*found);
  }
  std::vector<TrackRecord> result;
  result.reserve(order.size());
  // Moving is sound because `taken` lets each index into `order` only once.
  for (std::size_t row : order) result.push_back(std::move(rows[row]));
  return result;
}

void save_playlists(LibraryStore& store, const std::vector<PlaylistRecord>& playlists) {
  auto connection = store.lock();
  const std::int64_t now = connection.now();
  run_batch(connection.db(),
            "INSERT INTO playlists (id, name, description, artwork_url, track_ids, track_count, last_modified_date, "
            "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) "
            "ON CONFLICT(id) DO UPDATE SET name = excluded.name, description = excluded.description, "
            "artwork_url = excluded.artwork_url, track_ids = excluded.track_ids, track_count = excluded.track_count, "
            "last_modified_date = excluded.last_modified_date, updated_at = excluded.updated_at",
            playlists, [now](Statement& upsert, const PlaylistRecord& playlist) {
              upsert.bind(1, playlist.id);
              upsert.bind(2, playlist.name);
              upsert.bind(3, playlist.description);
              upsert.bind(4, playlist.artwork_url);
              upsert.bind(5, playlist.track_ids);
              upsert.bind(6, playlist.track_count);
              upsert.bind(7, playlist.last_modified_date);
              upsert.bind(8, now);
            });
}

std::vector<PlaylistRecord> get_playlists(LibraryStore& store) {
  auto connection = store.lock();
  // Playlists saved in one batch share `updated_at`, so their order among themselves is not
  // defined.
  Statement select(connection.db(), std::string(kPlaylistColumns) + " ORDER BY updated_at DESC");
  // A single row that fails conversion throws and discards the whole list.
  return collect_rows(select, playlist_row);
}

std::optional<PlaylistRecord> get_playlist(LibraryStore& store, const std::string& id) {
  auto connection = store.lock();
  Statement select(connection.db(), std::string(kPlaylistColumns) + " WHERE id = ?1");
  select.bind(1, id);
  if (!select.step()) return std::nullopt;
  return playlist_row(select);
}

}  // namespace fenwa
