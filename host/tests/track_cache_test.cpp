#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <numeric>

#include "host/tests/store_fixture.h"

namespace fenwa {
namespace {

using testing::StoreFixture;

Json track(const std::string& id, const std::string& title = "Title") {
  return {{"id", id}, {"title", title}, {"artist_name", "Artist"}, {"updated_at", 0}};
}

Json stored_track(const std::string& id, std::int64_t updated_at, const std::string& title = "Title") {
  return {{"id", id},          {"title", title},         {"artist_name", "Artist"}, {"album_name", nullptr},
          {"artwork_url", nullptr}, {"duration_ms", nullptr}, {"raw_json", nullptr},     {"updated_at", updated_at}};
}

Json playlist(const std::string& id, std::int64_t track_count = 0) {
  return {{"id", id}, {"name", "List " + id}, {"track_count", track_count}, {"updated_at", 0}};
}

TEST_F(StoreFixture, TrackRoundTripUsesTheHostClockAndColumnOrder) {
  const Json full = {{"id", "1440"},
                     {"title", "歌"},
                     {"artist_name", "Artist"},
                     {"album_name", "Album"},
                     {"artwork_url", "https://a/{w}x{h}.jpg"},
                     {"duration_ms", 215000},
                     {"raw_json", R"({"attributes":{}})"},
                     {"updated_at", 0}};
  EXPECT_EQ(ok("db_save_tracks", {{"tracks", {full}}}), nullptr);
  Json expected = full;
  expected["updated_at"] = now;
  Json got = ok("db_get_track", {{"id", "1440"}});
  EXPECT_EQ(got, expected);
  EXPECT_EQ(got.dump(), expected.dump());
  EXPECT_EQ(ok("db_get_track", {{"id", "missing"}}), nullptr);
  EXPECT_EQ(ok("db_get_track", {{"id", "1440 "}}), nullptr);  // exact match
}

TEST_F(StoreFixture, LaterSaveOverwritesEveryFieldAndDuplicatesInABatchKeepTheLast) {
  Json first = track("1", "first");
  first["album_name"] = "Album";
  ok("db_save_tracks", {{"tracks", {first}}});
  now += 10;
  ok("db_save_tracks", {{"tracks", {track("1", "second"), track("1", "third")}}});
  EXPECT_EQ(ok("db_get_track", {{"id", "1"}}), stored_track("1", now, "third"));
  EXPECT_EQ(query_int("SELECT count(*) FROM tracks"), 1);
}

TEST_F(StoreFixture, LookupFollowsInputOrderWithoutDuplicates) {
  ok("db_save_tracks", {{"tracks", {track("a"), track("b")}}});
  EXPECT_EQ(ok("db_get_tracks_by_ids", {{"ids", {"b", "a", "b", "x"}}}),
            Json({stored_track("b", now), stored_track("a", now)}));
  EXPECT_EQ(ok("db_get_tracks_by_ids", {{"ids", {"x"}}}), Json::array());
}

int trace_statement(unsigned, void* context, void* statement, void*) {
  const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
  static_cast<std::vector<std::string>*>(context)->push_back(sql);
  return 0;
}

TEST_F(StoreFixture, LargeLookupRunsInChunksOf500AndKeepsInputOrder) {
  std::vector<std::string> ids(1200);
  Json tracks = Json::array();
  for (int i = 0; i < 1200; ++i) {
    ids[i] = "id" + std::to_string(i);
    tracks.push_back(track(ids[i]));
  }
  ok("db_save_tracks", {{"tracks", tracks}});
  std::reverse(ids.begin(), ids.end());
  std::rotate(ids.begin(), ids.begin() + 700, ids.end());
  ids.push_back(ids.front());  // a repeat that falls in another chunk

  std::vector<std::string> statements;
  sqlite3_trace_v2(raw(), SQLITE_TRACE_STMT, trace_statement, &statements);
  Json answer = ok("db_get_tracks_by_ids", {{"ids", ids}});
  sqlite3_trace_v2(raw(), 0, nullptr, nullptr);

  ASSERT_EQ(statements.size(), 3u);
  const std::size_t expected_counts[] = {500, 500, 201};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(static_cast<std::size_t>(std::count(statements[i].begin(), statements[i].end(), '?')),
              expected_counts[i]);
  }
  ASSERT_EQ(answer.size(), 1200u);
  for (std::size_t i = 0; i < 1200; ++i) EXPECT_EQ(answer[i]["id"], ids[i]);
}

TEST_F(StoreFixture, EmptyLookupAnswersWithoutTakingTheLock) {
  auto held = app.store->lock();
  auto answer = std::async(std::launch::async, [this] { return call("db_get_tracks_by_ids", {{"ids", Json::array()}}); });
  ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(answer.get().value, Json::array());
}

TEST_F(StoreFixture, PlaylistsListNewestWrittenFirst) {
  Json with_date = playlist("p.1", 2);
  with_date["track_ids"] = R"(["1","2"])";
  with_date["last_modified_date"] = "2024-05-01T10:00:00Z";
  with_date["description"] = "desc";
  ok("db_save_playlists", {{"playlists", {with_date, playlist("pl.2")}}});
  now += 5;
  ok("db_save_playlists", {{"playlists", {playlist("ra.3")}}});

  Json listed = ok("db_get_playlists");
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0]["id"], "ra.3");
  EXPECT_EQ(listed[0]["updated_at"], now);
  Json expected = with_date;
  expected["updated_at"] = now - 5;
  EXPECT_EQ(ok("db_get_playlist", {{"id", "p.1"}}).dump(),
            Json({{"id", "p.1"},
                  {"name", "List p.1"},
                  {"description", "desc"},
                  {"artwork_url", nullptr},
                  {"track_ids", R"(["1","2"])"},
                  {"track_count", 2},
                  {"last_modified_date", "2024-05-01T10:00:00Z"},
                  {"updated_at", now - 5}})
                .dump());
  EXPECT_EQ(ok("db_get_playlist", {{"id", "pl.2"}})["last_modified_date"], nullptr);
  EXPECT_EQ(ok("db_get_playlist", {{"id", "nope"}}), nullptr);
  EXPECT_EQ(ok("db_save_playlists", {{"playlists", Json::array()}}), nullptr);
}

TEST_F(StoreFixture, FailingRecordRollsBackTheWholeBatch) {
  ASSERT_EQ(sqlite3_exec(raw(),
                         "CREATE TRIGGER full_disk_playlists BEFORE INSERT ON playlists WHEN NEW.id = 'second' "
                         "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;"
                         "CREATE TRIGGER full_disk_tracks BEFORE INSERT ON tracks WHEN NEW.id = 'second' "
                         "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  EXPECT_EQ(call("db_save_playlists", {{"playlists", {playlist("first"), playlist("second")}}}).error(),
            "database or disk is full");
  EXPECT_EQ(call("db_save_tracks", {{"tracks", {track("first"), track("second")}}}).error(),
            "database or disk is full");
  EXPECT_EQ(query_int("SELECT count(*) FROM playlists"), 0);
  EXPECT_EQ(query_int("SELECT count(*) FROM tracks"), 0);
  // The connection is usable afterwards: no transaction was left open.
  EXPECT_EQ(ok("db_save_tracks", {{"tracks", {track("first")}}}), nullptr);
  EXPECT_EQ(sqlite3_get_autocommit(raw()), 1);
}

TEST_F(StoreFixture, RowsOfTheWrongTypeFailTheRead) {
  ASSERT_EQ(sqlite3_exec(raw(),
                         "INSERT INTO tracks (id, title, artist_name, updated_at) VALUES ('blob', X'00', 'a', 1);"
                         "INSERT INTO playlists (id, name, track_count, updated_at) VALUES ('p', 'n', 0, 'soon');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  EXPECT_EQ(call("db_get_track", {{"id", "blob"}}).error(), "Invalid column type Blob at index: 1, name: title");
  EXPECT_EQ(call("db_get_tracks_by_ids", {{"ids", {"blob"}}}).error(),
            "Invalid column type Blob at index: 1, name: title");
  EXPECT_EQ(call("db_get_playlists").error(), "Invalid column type Text at index: 7, name: updated_at");
}

}  // namespace
}  // namespace fenwa
