/*
 * Keeps listens queued in a table, one row per service, until that service has taken or refused
 * them. enqueue adds rows that are due at once and due_items reads them; the outcome is then
 * recorded by remove_accepted, mark_rejected or postpone. A null rejected_reason means the row is
 * still pending, and a set one keeps it out of due_items until clear_rejected deletes it. Each
 * function that takes the store locks it for one call only, so rows can change between reading and
 * recording.
 */
#include "host/db/scrobble_outbox.h"

#include <algorithm>

namespace fenwa::scrobble {
namespace {

// The UNIQUE constraint is what lets enqueue drop a repeated listen. The index lists its columns
// in the order the due query narrows them: service, null reason, then the time range.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS scrobble_outbox (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  service TEXT NOT NULL,
  track_id TEXT NOT NULL,
  title TEXT NOT NULL,
  artist TEXT NOT NULL,
  album TEXT NOT NULL DEFAULT '',
  duration INTEGER NOT NULL DEFAULT 0,
  listened_at INTEGER NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  next_attempt_at INTEGER NOT NULL,
  rejected_reason TEXT,
  created_at INTEGER NOT NULL,
  UNIQUE (service, track_id, listened_at)
);
CREATE INDEX IF NOT EXISTS idx_scrobble_outbox_due ON scrobble_outbox(service, rejected_reason, next_attempt_at);
)sql";

constexpr std::int64_t kFirstBackoff = 30;
constexpr std::int64_t kMaxBackoff = 6 * 3600;
constexpr int kMaxRejectedShown = 50;

// Reads by position, so the indexes must follow the order of kItemColumns.
OutboxItem read_item(const Statement& row) {
  OutboxItem item;
  item.id = row.integer(0);
  item.service = row.text(1);
  item.listen = {row.text(2), row.text(3), row.text(4), row.text(5), row.integer(6), row.integer(7)};
  item.attempts = row.integer(8);
  item.rejected = row.optional_text(9);
  return item;
}

constexpr const char* kItemColumns =
    "id, service, track_id, title, artist, album, duration, listened_at, attempts, rejected_reason";

}  // namespace

void prepare_outbox_schema(sqlite3* db) { execute_batch(db, kSchema); }

// Doubles from 30 seconds: attempt 1 waits 30, attempt 2 waits 60, attempt 10 waits 15360, and
// attempt 11 would reach 30720 but is cut to 21600. The loop stops once the cap is reached, so a
// huge count cannot overflow. Zero or less gives 30.
std::int64_t backoff_seconds(std::int64_t attempts) {
  std::int64_t wait = kFirstBackoff;
  for (std::int64_t i = 1; i < attempts && wait < kMaxBackoff; ++i) wait *= 2;
  return std::min(wait, kMaxBackoff);
}

void enqueue(LibraryStore& store, const std::vector<std::string>& services, const Listen& listen) {
  auto connection = store.lock();
  const std::int64_t now = connection.now();
  // Parameter 8 fills both next_attempt_at and created_at, which makes the row due immediately. A
  // listen already queued for the service is ignored and its row left untouched, even when it was
  // rejected.
  run_batch(connection.db(),
            "INSERT OR IGNORE INTO scrobble_outbox (service, track_id, title, artist, album, duration, listened_at, "
            "next_attempt_at, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?8)",
            services, [&](Statement& insert, const std::string& service) {
              insert.bind(1, service);
              insert.bind(2, listen.track_id);
              insert.bind(3, listen.title);
              insert.bind(4, listen.artist);
              insert.bind(5, listen.album);
              insert.bind(6, listen.duration);
              insert.bind(7, listen.listened_at);
              insert.bind(8, now);
            });
}

// Oldest listens come first, with the id settling ties. Rows are not claimed: a second call
// returns the same ones until they are removed, rejected or postponed.
std::vector<OutboxItem> due_items(LibraryStore& store, std::string_view service, std::size_t limit) {
  auto connection = store.lock();
  Statement select(connection.db(), std::string("SELECT ") + kItemColumns +
                                        " FROM scrobble_outbox WHERE service = ?1 AND rejected_reason IS NULL "
                                        "AND next_attempt_at <= ?2 ORDER BY listened_at, id LIMIT ?3");
  select.bind(1, service);
  select.bind(2, connection.now());
  select.bind(3, static_cast<std::int64_t>(limit));
  return collect_rows(select, read_item);
}

std::optional<std::int64_t> seconds_until_due(LibraryStore& store, std::string_view service) {
  auto connection = store.lock();
  Statement select(connection.db(),
                   "SELECT min(next_attempt_at) FROM scrobble_outbox WHERE service = ?1 AND rejected_reason IS NULL");
  select.bind(1, service);
  // min() over no rows still yields one row, holding NULL, so the empty queue shows in the value
  // and not in step().
  const std::optional<std::int64_t> earliest = select.step() ? select.optional_integer(0) : std::nullopt;
  if (!earliest) return std::nullopt;
  // An overdue row gives 0 and not a negative wait: due at 100, it answers 10 at time 90 and 0 at
  // time 130.
  return std::max<std::int64_t>(0, *earliest - connection.now());
}

void remove_accepted(LibraryStore& store, const std::vector<std::int64_t>& ids) {
  auto connection = store.lock();
  run_batch(connection.db(), "DELETE FROM scrobble_outbox WHERE id = ?1", ids,
            [](Statement& remove, std::int64_t id) { remove.bind(1, id); });
}

// Ends the retries at once, whatever the number of attempts; the row stays so that summary can
// show it.
void mark_rejected(LibraryStore& store, std::int64_t id, std::string_view reason) {
  auto connection = store.lock();
  Statement update(connection.db(), "UPDATE scrobble_outbox SET rejected_reason = ?2, attempts = attempts + 1 WHERE id = ?1");
  update.bind(1, id);
  update.bind(2, reason);
  update.step();
}

// A positive wait_seconds replaces the computed backoff. With 2 attempts stored and no wait given,
// a counted failure stores 3 and waits 120 seconds; an uncounted one keeps 2 and waits 60.
void postpone(LibraryStore& store, const std::vector<std::int64_t>& ids, std::string_view reason, bool counted,
              std::int64_t wait_seconds) {
  auto connection = store.lock();
  const std::int64_t now = connection.now();
  Transaction transaction(connection.db());
  Statement attempts(connection.db(), "SELECT attempts FROM scrobble_outbox WHERE id = ?1");
  Statement update(connection.db(),
                   "UPDATE scrobble_outbox SET attempts = ?2, next_attempt_at = ?3, rejected_reason = ?4 WHERE id = ?1");
  for (const std::int64_t id : ids) {
    attempts.bind(1, id);
    // A row deleted in the meantime is skipped, and the remaining ids are still handled.
    if (!attempts.step()) {
      attempts.reset();
      continue;
    }
    const std::int64_t made = attempts.integer(0) + (counted ? 1 : 0);
    // Reset only after the count has been read, and before the next round, since SQLite refuses to
    // bind a statement that is still running.
    attempts.reset();
    update.bind(1, id);
    update.bind(2, made);
    update.bind(3, now + (wait_seconds > 0 ? wait_seconds : backoff_seconds(std::max<std::int64_t>(made, 1))));
    // The reason is stored only when a counted attempt reaches kMaxAttempts; before that it is
    // dropped and the row stays pending.
    const std::optional<std::string> given_up =
        counted && made >= kMaxAttempts ? std::optional<std::string>(std::string(reason)) : std::nullopt;
    update.bind(4, given_up);
    update.step();
    update.reset();
  }
  transaction.commit();
}

OutboxSummary summary(LibraryStore& store, std::string_view service) {
  auto connection = store.lock();
  OutboxSummary result;
  // Counts rows still waiting for their next attempt as well as those already due.
  Statement count(connection.db(),
                  "SELECT count(*) FROM scrobble_outbox WHERE service = ?1 AND rejected_reason IS NULL");
  count.bind(1, service);
  if (count.step()) result.pending = count.integer(0);
  Statement rejected(connection.db(), std::string("SELECT ") + kItemColumns +
                                          " FROM scrobble_outbox WHERE service = ?1 AND rejected_reason IS NOT NULL "
                                          "ORDER BY listened_at DESC, id DESC LIMIT ?2");
  rejected.bind(1, service);
  rejected.bind(2, static_cast<std::int64_t>(kMaxRejectedShown));
  result.rejected = collect_rows(rejected, read_item);
  return result;
}

// Pending rows stay. Once a rejected row is gone, the same listen can be queued again.
void clear_rejected(LibraryStore& store, std::string_view service) {
  auto connection = store.lock();
  Statement remove(connection.db(), "DELETE FROM scrobble_outbox WHERE service = ?1 AND rejected_reason IS NOT NULL");
  remove.bind(1, service);
  remove.step();
}

}  // namespace fenwa::scrobble
