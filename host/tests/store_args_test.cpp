// Argument errors of the store commands: the text names the key and the
// command, and nothing is read or written.
#include <gtest/gtest.h>

#include "host/tests/store_fixture.h"

namespace fenwa {
namespace {

using testing::StoreFixture;

// The cases run one after another on the same store, so a command that wrote something before
// failing would show in the counter compared at the end. The error texts are compared whole, so a
// change of wording in the argument checks breaks this test.
TEST_F(StoreFixture, BadArgumentsFailBeforeTheStoreIsTouched) {
  const Json good_track = {{"id", "1"}, {"title", "t"}, {"artist_name", "a"}, {"updated_at", 0}};
  Json fractional_track = good_track;
  // A copy of the good track with one wrong field. It goes second in its array, so the text must
  // say `element 1` (counted from 0), and the good track before it must not be saved either.
  fractional_track["duration_ms"] = 1.5;
  Json track_without_updated_at = good_track;
  // `updated_at` is required: leaving it out is an error, while `duration_ms`, which the good
  // track also lacks, may be absent.
  track_without_updated_at.erase("updated_at");
  struct Case {
    const char* command;
    Json args;
    const char* error;
  };
  // A value of the wrong kind gives `invalid type`; an integer outside the range gives `invalid
  // value`: 18446744073709551615 is above 9223372036854775807, and -1 is below the lower bound 0
  // of `limit`. The last case has no bad argument: its command name is not in the table.
  const Case cases[] = {
      {"db_remove_from_blacklist", {{"catalog_id", "1"}},
       "invalid args `catalogId` for command `db_remove_from_blacklist`: command db_remove_from_blacklist missing "
       "required key catalogId"},
      {"db_save_tracks", {{"tracks", {good_track, fractional_track}}},
       "invalid args `tracks` for command `db_save_tracks`: element 1: field `duration_ms`: invalid type: floating "
       "point `1.5`, expected an integer between -9223372036854775808 and 9223372036854775807"},
      {"db_save_tracks", {{"tracks", {track_without_updated_at}}},
       "invalid args `tracks` for command `db_save_tracks`: element 0: missing field `updated_at`"},
      {"db_save_tracks", {{"tracks", {{{"id", "1"}, {"title", nullptr}, {"artist_name", "a"}, {"updated_at", 0}}}}},
       "invalid args `tracks` for command `db_save_tracks`: element 0: field `title`: invalid type: null, expected a "
       "string"},
      {"db_save_playlists", {{"playlists", {{{"id", "p"}, {"name", "n"}, {"updated_at", 0}}}}},
       "invalid args `playlists` for command `db_save_playlists`: element 0: missing field `track_count`"},
      {"db_save_playlists",
       {{"playlists", {{{"id", "p"}, {"name", "n"}, {"track_count", 18446744073709551615ull}, {"updated_at", 0}}}}},
       "invalid args `playlists` for command `db_save_playlists`: element 0: field `track_count`: invalid value: "
       "integer `18446744073709551615`, expected an integer between -9223372036854775808 and 9223372036854775807"},
      {"db_get_tracks_by_ids", {{"ids", "1"}},
       "invalid args `ids` for command `db_get_tracks_by_ids`: invalid type: string \"1\", expected a sequence"},
      {"db_record_play", {{"record", {{"track_id", "1"}, {"track_title", "t"}}}},
       "invalid args `record` for command `db_record_play`: missing field `artist_name`"},
      {"db_get_history", {{"limit", -1}},
       "invalid args `limit` for command `db_get_history`: invalid value: integer `-1`, expected an integer between "
       "0 and 4294967295"},
      {"db_get_favorites", {{"limit", 2.5}},
       "invalid args `limit` for command `db_get_favorites`: invalid type: floating point `2.5`, expected an integer "
       "between 0 and 4294967295"},
      {"db_add_favorite",
       {{"favorite", {{"id", "1"}, {"title", "t"}, {"artist_name", "a"}, {"created_at", "2024"}}}},
       "invalid args `favorite` for command `db_add_favorite`: field `created_at`: invalid type: string \"2024\", "
       "expected an integer between -9223372036854775808 and 9223372036854775807"},
      {"db_set_sync_meta", {{"key", "k"}},
       "invalid args `value` for command `db_set_sync_meta`: command db_set_sync_meta missing required key value"},
      {"db_add_to_blacklist", {{"record", {{"catalog_id", 1}, {"title", "t"}, {"artist_name", "a"}}}},
       "invalid args `record` for command `db_add_to_blacklist`: field `catalog_id`: invalid type: integer `1`, "
       "expected a string"},
      {"db_get_tracks", Json::object(), "Command db_get_tracks not found"},
  };
  // Gives the first case a row it could delete: both use catalog id 1, but that case passes it
  // under the wrong key `catalog_id`.
  ok("db_add_to_blacklist", {{"record", {{"catalog_id", "1"}, {"title", "t"}, {"artist_name", "a"}}}});
  // SQLite counts the rows inserted, updated and deleted on a connection since it was opened. The
  // count is taken after the row above is added, so a later difference can come only from the
  // cases.
  const int changes = sqlite3_total_changes(raw());
  for (const Case& c : cases) EXPECT_EQ(call(c.command, c.args).error(), c.error) << c.command;
  EXPECT_EQ(sqlite3_total_changes(raw()), changes);
  EXPECT_EQ(ok("db_get_blacklist_ids"), Json({"1"}));
}

}  // namespace
}  // namespace fenwa
