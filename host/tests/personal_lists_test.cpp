#include <gtest/gtest.h>

#include "host/tests/store_fixture.h"

namespace fenwa {
namespace {

using testing::StoreFixture;

Json play(const std::string& track_id) {
  return {{"record", {{"track_id", track_id}, {"track_title", "T " + track_id}, {"artist_name", "A"}}}};
}

Json favorite(const std::string& id, const Json& catalog_id, std::int64_t created_at) {
  return {{"id", id},          {"catalog_id", catalog_id}, {"title", "T"},         {"artist_name", "A"},
          {"artwork_url", nullptr}, {"duration_ms", 1000},      {"created_at", created_at}};
}

Json blocked(const std::string& catalog_id, const std::string& title = "T") {
  return {{"record", {{"catalog_id", catalog_id}, {"title", title}, {"artist_name", "A"}}}};
}

TEST_F(StoreFixture, PlayWindowIsFiveSecondsInclusive) {
  struct Case {
    std::int64_t gap;
    std::int64_t rows;
  };
  for (const Case c : {Case{0, 1}, Case{3, 1}, Case{5, 1}, Case{6, 2}}) {
    ASSERT_EQ(sqlite3_exec(raw(), "DELETE FROM play_history", nullptr, nullptr, nullptr), SQLITE_OK);
    ok("db_record_play", play("1"));
    now += c.gap;
    ok("db_record_play", play("1"));
    EXPECT_EQ(query_int("SELECT count(*) FROM play_history"), c.rows) << "gap " << c.gap;
  }
}

TEST_F(StoreFixture, AnotherSongInBetweenDoesNotEndTheWindow) {
  ok("db_record_play", play("A"));
  now += 2;
  ok("db_record_play", play("B"));
  now += 2;
  ok("db_record_play", play("A"));
  Json history = ok("db_get_history");
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0].dump(), Json({{"id", 2},
                                     {"track_id", "B"},
                                     {"track_title", "T B"},
                                     {"artist_name", "A"},
                                     {"artwork_url", nullptr},
                                     {"played_at", now - 2}})
                                   .dump());
  EXPECT_EQ(history[1]["track_id"], "A");
}

TEST_F(StoreFixture, HistoryLimits) {
  for (int i = 0; i < 120; ++i) {
    ok("db_record_play", play(std::to_string(i)));
    ++now;
  }
  struct Case {
    Json args;
    std::size_t rows;
  };
  const Case cases[] = {{Json::object(), 50}, {{{"limit", nullptr}}, 50}, {{{"limit", 500}}, 100},
                        {{{"limit", 7}}, 7},  {{{"limit", 0}}, 0}};
  for (const Case& c : cases) {
    Json history = ok("db_get_history", c.args);
    EXPECT_EQ(history.size(), c.rows) << c.args.dump();
    if (!history.empty()) {
      EXPECT_EQ(history[0]["track_id"], "119");
    }
  }
}

TEST_F(StoreFixture, FavoriteLimitsAndNewestFirst) {
  Json batch = Json::array();
  for (int i = 0; i < 1100; ++i) batch.push_back(favorite("f" + std::to_string(i), nullptr, 1000 + i));
  ok("db_save_favorites", {{"favorites", batch}});
  struct Case {
    Json args;
    std::size_t rows;
  };
  const Case cases[] = {{Json::object(), 500}, {{{"limit", nullptr}}, 500}, {{{"limit", 5000}}, 1000},
                        {{{"limit", 3}}, 3}};
  for (const Case& c : cases) {
    Json favorites = ok("db_get_favorites", c.args);
    EXPECT_EQ(favorites.size(), c.rows) << c.args.dump();
    EXPECT_EQ(favorites[0].dump(), favorite("f1099", nullptr, 2099).dump());
  }
}

TEST_F(StoreFixture, FavoritesUpsertAddsAndRefreshesButNeverRemoves) {
  ok("db_save_favorites", {{"favorites", {favorite("1", "1", 500), favorite("2", nullptr, 600)}}});
  ok("db_save_favorites", {{"favorites", {favorite("1", "1", 100)}}});  // older created_at replaces
  ok("db_add_favorite", {{"favorite", favorite("3", "3", 700)}});
  ok("db_save_favorites", {{"favorites", Json::array()}});
  Json favorites = ok("db_get_favorites");
  ASSERT_EQ(favorites.size(), 3u);
  EXPECT_EQ(favorites[0]["id"], "3");
  EXPECT_EQ(favorites[2], favorite("1", "1", 100));
}

TEST_F(StoreFixture, FavoriteIdListAndRemovalByEitherId) {
  ok("db_save_favorites", {{"favorites",
                            {favorite("i.abc", "123", 1), favorite("456", "456", 2), favorite("789", "", 3),
                             favorite("123", nullptr, 4)}}});
  EXPECT_EQ(ok("db_get_favorite_ids"), Json({"i.abc", "123", "456", "789", "123"}));
  ok("db_remove_favorite", {{"id", "123"}});
  EXPECT_EQ(ok("db_get_favorite_ids"), Json({"456", "789"}));
  EXPECT_EQ(ok("db_remove_favorite", {{"id", "none"}}), nullptr);
}

TEST_F(StoreFixture, FailingFavoriteBatchStoresNothing) {
  ASSERT_EQ(sqlite3_exec(raw(),
                         "CREATE TRIGGER refuse BEFORE INSERT ON favorites WHEN NEW.id = 'bad' "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  EXPECT_EQ(call("db_save_favorites", {{"favorites", {favorite("good", nullptr, 1), favorite("bad", nullptr, 2)}}})
                .error(),
            "refused");
  EXPECT_EQ(ok("db_get_favorite_ids"), Json::array());
}

TEST_F(StoreFixture, BlockingAgainRefreshesAndMovesToTheFront) {
  ok("db_add_to_blacklist", blocked("1"));
  now += 1;
  ok("db_add_to_blacklist", blocked("2"));
  now += 1;
  ok("db_add_to_blacklist", blocked("1", "new title"));
  EXPECT_EQ(ok("db_get_blacklist_ids"), Json({"1", "2"}));
  Json list = ok("db_get_blacklist");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].dump(), Json({{"catalog_id", "1"},
                                  {"title", "new title"},
                                  {"artist_name", "A"},
                                  {"artwork_url", nullptr},
                                  {"created_at", now}})
                                .dump());
  EXPECT_EQ(ok("db_remove_from_blacklist", {{"catalogId", "1"}}), nullptr);
  EXPECT_EQ(ok("db_remove_from_blacklist", {{"catalogId", "1"}}), nullptr);
  EXPECT_EQ(ok("db_get_blacklist_ids"), Json({"2"}));
}

TEST_F(StoreFixture, SyncMetaIsAKeyValueUpsert) {
  EXPECT_EQ(ok("db_get_sync_meta", {{"key", "never"}}), nullptr);
  ok("db_set_sync_meta", {{"key", "k"}, {"value", "one"}});
  now += 9;
  ok("db_set_sync_meta", {{"key", "k"}, {"value", ""}});
  EXPECT_EQ(ok("db_get_sync_meta", {{"key", "k"}}), "");
  EXPECT_EQ(query_int("SELECT updated_at FROM sync_meta WHERE key = 'k'"), now);
}

}  // namespace
}  // namespace fenwa
