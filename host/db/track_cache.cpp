/*
 * Saves songs and playlists to the store's database and reads them back by id or as a list. Each
 * function that reaches the database first takes a connection from store.lock() and keeps it while
 * its statements run. Saves go through run_batch with a single time for the whole batch. The
 * lookup of many ids is split into several statements, and its rows are then put into the caller's
 * order in memory.
 */
#include "host/db/track_cache.h"

#include <algorithm>

#include "host/db/record_sql.h"

namespace fenwa {
namespace {

// "?,?,...,?" with `count` placeholders.
std::string placeholders(std::size_t count) {
  // A count of 3 gives "?,?,?", five characters within the six reserved. The caller never passes
  // 0, which would leave the IN list empty.
  std::string text;
  text.reserve(count * 2);
  for (std::size_t i = 0; i < count; ++i) text += i ? ",?" : "?";
  return text;
}

}  // namespace

// The clock is read before the batch and captured by value, so all rows share one time. An empty
// list just commits an empty transaction.
void save_tracks(LibraryStore& store, const std::vector<TrackRecord>& tracks) {
  auto connection = store.lock();
  const std::int64_t now = connection.now();
  run_batch(connection.db(), insert_sql<TrackRecord>(), tracks,
            [now](Statement& upsert, const TrackRecord& track) { bind_row(upsert, track, now); });
}

std::optional<TrackRecord> get_track(LibraryStore& store, const std::string& id) {
  auto connection = store.lock();
  Statement select(connection.db(), select_sql<TrackRecord>() + " WHERE id = ?1");
  select.bind(1, id);
  if (!select.step()) return std::nullopt;
  return read_row<TrackRecord>(select);
}

std::vector<TrackRecord> get_tracks_by_ids(LibraryStore& store, const std::vector<std::string>& ids) {
  // Returns before taking the lock, as there is nothing to look up.
  if (ids.empty()) return {};
  std::vector<TrackRecord> rows;
  {
    auto connection = store.lock();
    // 1201 ids run as statements of 500, 500 and 201.
    for (std::size_t start = 0; start < ids.size(); start += kIdsPerStatement) {
      const std::size_t count = std::min(kIdsPerStatement, ids.size() - start);
      Statement select(connection.db(), select_sql<TrackRecord>() + " WHERE id IN (" + placeholders(count) + ")");
      // SQLite numbers parameters from 1. The ids are bound without a copy, which works because
      // `ids` outlives the statement.
      for (std::size_t i = 0; i < count; ++i) select.bind(static_cast<int>(i + 1), ids[start + i]);
      while (select.step()) rows.push_back(read_row<TrackRecord>(select));
    }
  }
  // In the order asked for, each song once (an id repeated in `ids`, or
  // found by two statements, answers once).
  std::vector<std::size_t> by_id(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) by_id[i] = i;
  // Sorts row indexes and leaves the records in place, so each id can be found by binary search.
  std::sort(by_id.begin(), by_id.end(), [&rows](std::size_t a, std::size_t b) { return rows[a].id < rows[b].id; });
  std::vector<bool> taken(rows.size());
  std::vector<std::size_t> order;
  order.reserve(rows.size());
  for (const std::string& id : ids) {
    // Uses the same comparison as the sort, which the search depends on. With rows c, a the index
    // is 1, 0; asking for c, b, a, c then gives the order 0, 1.
    auto found = std::lower_bound(by_id.begin(), by_id.end(), id,
                                  [&rows](std::size_t row, const std::string& key) { return rows[row].id < key; });
    // Skips an id that has no row or was already answered. Equal rows from two statements do no
    // harm: the search lands on the first of them each time.
    if (found == by_id.end() || rows[*found].id != id || taken[*found]) continue;
    taken[*found] = true;
    order.push_back(*found);
  }
  std::vector<TrackRecord> result;
  result.reserve(order.size());
  // `taken` lets an index into `order` once at most, so no row is read after being moved from.
  for (std::size_t row : order) result.push_back(std::move(rows[row]));
  return result;
}

void save_playlists(LibraryStore& store, const std::vector<PlaylistRecord>& playlists) {
  auto connection = store.lock();
  const std::int64_t now = connection.now();
  run_batch(connection.db(), insert_sql<PlaylistRecord>(), playlists,
            [now](Statement& upsert, const PlaylistRecord& playlist) { bind_row(upsert, playlist, now); });
}

std::vector<PlaylistRecord> get_playlists(LibraryStore& store) {
  auto connection = store.lock();
  // Playlists saved in one batch share their time, and the query sets no order among equal times.
  Statement select(connection.db(), select_sql<PlaylistRecord>() + " ORDER BY updated_at DESC");
  return collect_rows(select, read_row<PlaylistRecord>);
}

std::optional<PlaylistRecord> get_playlist(LibraryStore& store, const std::string& id) {
  auto connection = store.lock();
  Statement select(connection.db(), select_sql<PlaylistRecord>() + " WHERE id = ?1");
  select.bind(1, id);
  if (!select.step()) return std::nullopt;
  return read_row<PlaylistRecord>(select);
}

}  // namespace fenwa
