// The scrobble outbox in fenwa.db: nothing doubled, nothing dropped, failures
// backed off, refusals kept with their reason.
#include <gtest/gtest.h>

#include "host/db/scrobble_outbox.h"
#include "host/app_state.h"
#include "host/tests/store_fixture.h"

namespace fenwa::scrobble {
namespace {

// Drives the outbox functions on a store from StoreFixture, with `now` as the clock, so hours of
// waiting take no time. Plays go in through enqueue, one copy per service named; the tests then
// act as the sender, taking work from due_items and reporting it accepted, postponed or rejected.
// summary and seconds_until_due show what is left. listen(i) derives track, title and time from i,
// so equal numbers make the same play and larger ones a later play.
struct ScrobbleOutbox : testing::StoreFixture {
  const std::vector<std::string> both{std::string(kListenBrainz), std::string(kLastFm)};
  Listen listen(int i) { return {"t" + std::to_string(i), "Song " + std::to_string(i), "Artist", "", 200, 1'690'000'000 + i}; }
  std::vector<std::int64_t> ids(const std::vector<OutboxItem>& items) {
    std::vector<std::int64_t> out;
    for (const auto& item : items) out.push_back(item.id);
    return out;
  }
};

TEST_F(ScrobbleOutbox, KeepsEachPlayOncePerServiceInTheOrderPlayed) {
  enqueue(*app.store, both, listen(2));
  enqueue(*app.store, both, listen(1));
  enqueue(*app.store, both, listen(2));  // the same play again (a restart storing it twice)
  const auto due = due_items(*app.store, kListenBrainz, 10);
  ASSERT_EQ(due.size(), 2u);
  // t1 was stored second but comes out first: the order follows listened_at, not insertion.
  EXPECT_EQ(due[0].listen.track_id, "t1");
  EXPECT_EQ(due[1].listen.listened_at, listen(2).listened_at);
  EXPECT_EQ(due_items(*app.store, kLastFm, 1).size(), 1u) << "the batch limit";
  remove_accepted(*app.store, ids(due));
  EXPECT_TRUE(due_items(*app.store, kListenBrainz, 10).empty());
  EXPECT_EQ(summary(*app.store, kLastFm).pending, 2) << "each service has its own copy";
}

TEST_F(ScrobbleOutbox, FailuresBackOffAndGiveUpOnlyWhenCounted) {
  enqueue(*app.store, {std::string(kListenBrainz)}, listen(1));
  const std::int64_t id = due_items(*app.store, kListenBrainz, 1).at(0).id;
  // The network gone: never given up, retried every 30 s.
  for (int i = 0; i < 20; ++i) {
    // `false` leaves the failure uncounted, so the delay has to stay at its first step. Had it
    // grown over the 20 rounds, the item would not be due 30 s after the last one.
    postpone(*app.store, {id}, "offline", false);
    now += backoff_seconds(1);
  }
  EXPECT_EQ(due_items(*app.store, kListenBrainz, 1).size(), 1u);
  // The service failing: 30 s, 60 s, ... until kMaxAttempts, then kept as refused.
  for (std::int64_t attempt = 1; attempt < kMaxAttempts; ++attempt) {
    postpone(*app.store, {id}, "the service answered 500", true);
    // Stops one second short. For attempt 2 that is 59 s of 60, with the item still held; one
    // second more makes it due, so the boundary itself counts as due.
    now += backoff_seconds(attempt) - 1;
    EXPECT_TRUE(due_items(*app.store, kListenBrainz, 1).empty()) << attempt;
    EXPECT_EQ(seconds_until_due(*app.store, kListenBrainz), 1);
    now += 1;
    EXPECT_EQ(due_items(*app.store, kListenBrainz, 1).size(), 1u) << attempt;
  }
  // The loop made kMaxAttempts - 1 counted failures; this is the last one allowed.
  postpone(*app.store, {id}, "the service answered 500", true);
  const OutboxSummary after = summary(*app.store, kListenBrainz);
  EXPECT_EQ(after.pending, 0);
  ASSERT_EQ(after.rejected.size(), 1u);
  EXPECT_EQ(after.rejected[0].rejected, "the service answered 500");
  EXPECT_EQ(seconds_until_due(*app.store, kListenBrainz), std::nullopt);
  EXPECT_EQ(backoff_seconds(40), 6 * 3600) << "at most six hours";
}

TEST_F(ScrobbleOutbox, RefusalsStayUntilCleared) {
  enqueue(*app.store, both, listen(1));
  enqueue(*app.store, both, listen(2));
  mark_rejected(*app.store, due_items(*app.store, kLastFm, 1).at(0).id, "Timestamp too old");
  EXPECT_EQ(due_items(*app.store, kLastFm, 10).size(), 1u);
  OutboxSummary lastfm = summary(*app.store, kLastFm);
  ASSERT_EQ(lastfm.rejected.size(), 1u);
  EXPECT_EQ(lastfm.rejected[0].listen.title, "Song 1");
  clear_rejected(*app.store, kLastFm);
  EXPECT_TRUE(summary(*app.store, kLastFm).rejected.empty());
  EXPECT_EQ(summary(*app.store, kListenBrainz).pending, 2);
}

TEST_F(ScrobbleOutbox, AFullDiskFailsClearlyAndKeepsWhatWasStored) {
  enqueue(*app.store, both, listen(0));
  // SQLite does not lower the limit below the current size, so 1 means no new pages. Rows still
  // fit in the room left inside existing ones.
  execute_batch(raw(), "PRAGMA max_page_count = 1;");  // the file cannot grow any more
  try {
    for (int i = 1; i < 200; ++i) enqueue(*app.store, both, listen(i));
    FAIL() << "the store took every play";
  } catch (const StoreError& error) {
    EXPECT_NE(std::string(error.what()).find("full"), std::string::npos) << error.what();
  }
  // How many plays fitted depends on that room; just the one stored before the limit is certain.
  EXPECT_GE(summary(*app.store, kListenBrainz).pending, 1);
}

TEST_F(ScrobbleOutbox, AFileFromBeforeScrobblingGainsTheTable) {
  execute_batch(raw(), "DROP TABLE scrobble_outbox;");
  app.store.reset();
  app.store = LibraryStore::open(db_path(), [this] { return now; });
  EXPECT_EQ(query_int("SELECT count(*) FROM sqlite_schema WHERE name = 'scrobble_outbox'"), 1);
  enqueue(*app.store, both, listen(1));
  EXPECT_EQ(summary(*app.store, kLastFm).pending, 1);
}

}  // namespace
}  // namespace fenwa::scrobble
