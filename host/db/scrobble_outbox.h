#pragma once
// The scrobbles waiting for their service, kept in fenwa.db (table
// scrobble_outbox) from the moment a song counts as played until the service
// accepts it. A service's refusal is kept with its reason until the user
// clears it; every other failure waits for its next attempt, further away
// after each one.
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/db/library_store.h"

namespace fenwa::scrobble {

// Creates the table and its index when missing (part of the store's schema).
void prepare_outbox_schema(sqlite3* db);

// One counted play, as the services take it.
struct Listen {
  std::string track_id;
  std::string title;
  std::string artist;
  std::string album;           // may be empty
  std::int64_t duration = 0;   // whole seconds, 0 when unknown
  std::int64_t listened_at = 0;  // Unix seconds of the play's start
};

struct OutboxItem {
  std::int64_t id = 0;
  std::string service;
  Listen listen;
  std::int64_t attempts = 0;
  std::optional<std::string> rejected;  // the service's reason, for a refused item
};

// The services, by the names the outbox and the commands use.
inline constexpr std::string_view kListenBrainz = "listenbrainz";
inline constexpr std::string_view kLastFm = "lastfm";

// Failed attempts (answers the service should not give) after which an item
// is given up and kept as refused. A lost network, a service that is down and
// rate limiting do not count.
inline constexpr std::int64_t kMaxAttempts = 8;

// The wait before attempt `attempts + 1`: 30 s doubling, at most 6 hours.
std::int64_t backoff_seconds(std::int64_t attempts);

// Adds `listen` for each of `services`; a play already queued for a service
// (same song and start) is not added twice. Throws StoreError (a full disk).
void enqueue(LibraryStore& store, const std::vector<std::string>& services, const Listen& listen);

// The items of `service` that are due at the store's clock, oldest first, at
// most `limit`.
std::vector<OutboxItem> due_items(LibraryStore& store, std::string_view service, std::size_t limit);
// Seconds from the store's clock until the next pending item of `service`
// is due (0 when one is due now), or nullopt when none waits.
std::optional<std::int64_t> seconds_until_due(LibraryStore& store, std::string_view service);

// What became of the items of one attempt.
void remove_accepted(LibraryStore& store, const std::vector<std::int64_t>& ids);
void mark_rejected(LibraryStore& store, std::int64_t id, std::string_view reason);
// Another attempt later; `counted` failures add to the item's attempts (and
// give it up once kMaxAttempts is reached, with `reason`), the others wait
// `wait_seconds` (or the backoff of its attempts so far, when 0).
void postpone(LibraryStore& store, const std::vector<std::int64_t>& ids, std::string_view reason, bool counted,
              std::int64_t wait_seconds = 0);

struct OutboxSummary {
  std::int64_t pending = 0;
  std::vector<OutboxItem> rejected;  // newest first, at most 50
};
OutboxSummary summary(LibraryStore& store, std::string_view service);
// Removes the refused items of `service`.
void clear_rejected(LibraryStore& store, std::string_view service);

}  // namespace fenwa::scrobble
