// The host's one way in for JSON text, the page's messages read through it,
// bulk arguments read directly, and JSON text leaving the host.
#include "host/json_reader.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "host/app_state.h"
#include "host/invoke.h"
#include "host/json_document.h"
#include "host/shell/bridge_message.h"
#include "host/tests/store_fixture.h"

namespace fenwa {
namespace {

using testing::StoreFixture;

// Feeds JSON text to the host by several routes and checks that each applies the same limits on
// nesting and on members per object. The helpers build inputs exactly at kMaxJsonDepth or
// kMaxJsonMembers and one past it. A refusal looks different on each route: read_json throws
// JsonReadError, read_bridge_message returns nothing and fills `why`, and run_invoke returns 2.
// The fixture tests at the end send the same arguments through a message and call_parsed, then
// through read_json and call, and compare both the answers and the rows left in the store.
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonReader, TakesOneValidValueAndRefusesTheRestWithoutQuotingIt) {
  struct Case {
    std::string text;
    bool reads;
  };
  const Case cases[] = {
      {R"({"a":[1,-2,3.5,true,null,"\u00e9"]})", true},
      {nested(kMaxJsonDepth), true},
      {nested(kMaxJsonDepth + 1), false},
      {nested(10'000), false},
      {"{\"a\":\"\xff\"}", false},                 // not UTF-8
      {"{\"a\":\"\xed\xa0\x80\"}", false},         // an encoded surrogate
      {R"({"a":"\ud800"})", false},                // a lone surrogate escape
      {R"({"a":"\ud83d\ude00"})", true},           // a pair is fine
      {R"({"a":1} x)", false},
      {"", false},
      {"  42  ", true},
  };
  for (const Case& test : cases) {
    // The trace is cut to 40 bytes because the deepest case is 20,000 brackets long.
    SCOPED_TRACE(test.text.substr(0, 40));
    if (test.reads) {
      EXPECT_NO_THROW(read_json(test.text));
    } else {
      try {
        read_json(test.text);
        // Reached only when read_json returns normally. An exception of another type passes the
        // handler below and fails the test as well.
        ADD_FAILURE() << "read";
      } catch (const JsonReadError& error) {
        // An empty text has an empty prefix, which find would locate at position 0 of every
        // message, so the check makes sense only for texts with content.
        if (!test.text.empty()) {
          EXPECT_EQ(std::string(error.what()).find(test.text.substr(0, 8)), std::string::npos);
        }
      }
    }
  }
}

TEST(JsonReader, GivesTheTreeTheHostExpects) {
  // The repeated "b" keeps its first place but takes the later value, so the dump starts with
  // "b":2. 18446744073709551615 is 2^64-1 and needs the unsigned type, -9223372036854775808 is the
  // lowest signed value, and 1e2 becomes a floating number because of its exponent, hence 100.0.
  const Json value = read_json(R"({"b":1,"a":[-0,18446744073709551615,-9223372036854775808,1e2],"b":2})");
  EXPECT_EQ(value.dump(), R"({"b":2,"a":[0,18446744073709551615,-9223372036854775808,100.0]})");
  // True for signed and unsigned integers alike; what it rules out is -0 being read as a floating
  // number.
  EXPECT_TRUE(value["a"][0].is_number_integer());
  EXPECT_TRUE(value["a"][1].is_number_unsigned());
  EXPECT_THROW(read_json(R"({"b":1,"b":2})", {.unique_keys = true}), JsonReadError);
  // The repeated key sits one level down, so uniqueness has to hold in nested objects and not just
  // at the root.
  EXPECT_THROW(read_json(R"({"x":{"b":1,"b":2}})", {.unique_keys = true}), JsonReadError);
}

TEST(JsonReader, TextLeavingTheHostReplacesInvalidUtf8) {
  const Json value = {{"title", "ok\xff\xfe"}};
  // Plain dump() is strict about UTF-8, which is why text leaves through json_text instead. Each
  // bad byte becomes its own U+FFFD (ef bf bd), so ff fe gives two of them.
  EXPECT_THROW(value.dump(), Json::type_error);
  EXPECT_EQ(json_text(value), "{\"title\":\"ok\xef\xbf\xbd\xef\xbf\xbd\"}");
  EXPECT_NO_THROW(read_json(json_text(value)));
}

TEST(JsonReader, InvokeRefusesDeepNestingWithoutCrashing) {
  testing::TempProfile profile;
  std::string args = R"({"key":)" + nested(10'000) + "}";
  // argv holds writable char pointers, so the arguments live in a named string that is left
  // unchanged while the pointers are in use.
  std::vector<char*> argv = {const_cast<char*>("fenwa"), const_cast<char*>("--invoke"),
                             const_cast<char*>("db_get_sync_meta"), args.data()};
  EXPECT_EQ(run_invoke(static_cast<int>(argv.size()), argv.data()), 2);
}

// An object of `count` members "k0".."k<count-1>", each its own number.
std::string many_keys(std::size_t count) {
  std::string text = "{";
  // A comma goes before every member but the first: a count of 3 gives {"k0":0,"k1":1,"k2":2}.
  for (std::size_t i = 0; i < count; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
  return text + "}";
}

// Every way JSON text comes in takes an object of as many members as the cap
// allows, whole and in order, and refuses one more with the reason.
TEST(JsonReader, ManyKeysReadWholeUpToTheCapAndOneMoreIsRefused) {
  const std::string at_cap = many_keys(kMaxJsonMembers);
  // The oversized object is nested under "a", whose parent has a single member, so the cap must be
  // counted per object at any level.
  const std::string over_cap = R"({"a":)" + many_keys(kMaxJsonMembers + 1) + "}";
  struct Way {
    const char* what;
    std::function<Json(const std::string&)> read;  // throws JsonReadError, or with the reason
  };
  const Way ways[] = {
      {"the reader", [](const std::string& text) { return read_json(text); }},
      {"the reader, unique keys", [](const std::string& text) { return read_json(text, {.unique_keys = true}); }},
      {"a document", [](const std::string& text) { return to_json(JsonDocument(text).root()); }},
      {"the page's call",
       [](const std::string& text) {
         // This route reports through `why` instead of throwing. Rethrowing the reason lets the
         // one handler below check all four ways.
         std::string why;
         const auto call = read_bridge_message(R"({"token":"t","name":"x","args":)" + text + "}", "t", why);
         if (!call) throw JsonReadError(why);
         return to_json(call->args);
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    const Json value = way.read(at_cap);
    // ASSERT here and in the loop ends the test at the first mismatch, instead of reporting one
    // for each remaining member.
    ASSERT_EQ(value.size(), kMaxJsonMembers);
    std::size_t i = 0;
    for (const auto& [key, member] : value.items()) {
      ASSERT_EQ(key, "k" + std::to_string(i));
      ASSERT_EQ(member, i);
      ++i;
    }
    try {
      way.read(over_cap);
      ADD_FAILURE() << "read";
    } catch (const JsonReadError& error) {
      EXPECT_NE(std::string(error.what()).find("an object has more than 100000 members"), std::string::npos)
          << error.what();
    }
  }
  // A key repeated among many keeps its first place and takes the last value.
  const std::string some = many_keys(1000);
  // Stripping the braces from `some` leaves its bare member list, k1 included. The text therefore
  // holds "k1" three times, as "x", 1 and "y", among 1002 written members, of which 1000 keys are
  // distinct.
  const Json repeated = read_json(R"({"k1":"x",)" + some.substr(1, some.size() - 2) + R"(,"k1":"y"})");
  EXPECT_EQ(repeated.size(), 1000u);
  EXPECT_EQ(repeated.begin().key(), "k1");
  EXPECT_EQ(repeated.at("k1"), "y");
}

TEST(JsonReader, InvokeRefusesAnObjectOverTheMemberCap) {
  testing::TempProfile profile;
  std::string args = many_keys(kMaxJsonMembers + 1);
  std::vector<char*> argv = {const_cast<char*>("fenwa"), const_cast<char*>("--invoke"),
                             const_cast<char*>("db_get_sync_meta"), args.data()};
  // The same exit status as for nesting that is too deep.
  EXPECT_EQ(run_invoke(static_cast<int>(argv.size()), argv.data()), 2);
}

TEST(BridgeMessage, DropsEverythingButAWellFormedCallWithThePagesToken) {
  struct Case {
    const char* what;
    std::string text;
    const char* dropped_because;  // nullptr: accepted
  };
  const Case cases[] = {
      {"a call", R"({"token":"t","name":"db_get_history","args":{"limit":3}})", nullptr},
      {"no arguments", R"({"token":"t","name":"db_get_history"})", nullptr},
      {"a number for the token", R"({"token":0,"name":"x"})", "message without the page's token"},
      {"another token", R"({"token":"u","name":"x"})", "message without the page's token"},
      {"no token", R"({"name":"x"})", "message without the page's token"},
      {"a number for the name", R"({"token":"t","name":7})", "message without a command name"},
      {"arguments as a list", R"({"token":"t","name":"x","args":[1]})", "message arguments are not an object"},
      {"a list", R"([{"token":"t"}])", "message is not an object"},
      {"not JSON", "{token", "message is not readable JSON"},
      {"too deep", R"({"token":"t","name":"x","args":{"a":)" + nested(300) + "}}", "message is not readable JSON"},
      {"too large", R"({"token":"t","name":"x","args":{"a":")" + std::string(kMaxBridgeMessageBytes, 'a') + "\"}}",
       "message larger than"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    std::string why;
    const auto call = read_bridge_message(test.text, "t", why);
    if (!test.dropped_because) {
      ASSERT_TRUE(call) << why;
      EXPECT_EQ(call->name, "db_get_history");
      EXPECT_TRUE(to_json(call->args).is_object());
    } else {
      EXPECT_FALSE(call);
      // rfind from position 0 can match only at the start, so a case gives just the beginning of
      // the reason, as "message larger than" does without the limit.
      EXPECT_EQ(why.rfind(test.dropped_because, 0), 0u) << why;
      EXPECT_EQ(why.find("token\":"), std::string::npos);  // never the message itself
    }
  }
}

// The same call through the page's way in (direct reading) and through a Json tree.
struct DirectReading : StoreFixture {
  // Splices `args` in unquoted, so it must be one complete JSON value. call->args then goes to
  // call_parsed as the message reader left it.
  Answer via_message(const std::string& name, const std::string& args) {
    std::string why;
    const auto call = read_bridge_message(R"({"token":"t","name":")" + name + R"(","args":)" + args + "}", "t", why);
    EXPECT_TRUE(call) << why;
    return table.call_parsed(name, call->args, CallContext{app, ""});
  }
  // Reads back ids 1 and 2, the only ones the cases below try to store.
  std::string rows() {
    return json_text(ok("db_get_tracks_by_ids", {{"ids", {"1", "2"}}}));
  }
};

TEST_F(DirectReading, AnswersExactlyWhatTheCheckedWayAnswers) {
  const std::string cases[] = {
      R"({"tracks":[{"id":"1","title":"T","artist_name":"A","album_name":null,"duration_ms":5,"updated_at":0,"x":[{}]}]})",
      R"({"tracks":[{"id":"1","id":"2","title":"T","artist_name":"A","updated_at":0}]})",  // the last id wins
      R"({"tracks":[{"id":1,"id":"2","title":"T","artist_name":"A","updated_at":0}]})",
      R"({"tracks":[{"id":"1","title":"T","artist_name":"A","updated_at":0.5}]})",
      R"({"tracks":[{"id":"1","title":"T","artist_name":"A","updated_at":18446744073709551615}]})",
      R"({"tracks":[{"id":"1","title":"T","artist_name":"A"}]})",
      R"({"tracks":{"id":"1"}})",
      R"({"tracks":[],"tracks":[{"id":"2","title":"T2","artist_name":"A","raw_json":"{}","updated_at":1}]})",
      R"({"ids":["1"]})",
      "null",
  };
  for (const std::string& args : cases) {
    SCOPED_TRACE(args);
    const Answer direct = via_message("db_save_tracks", args);
    const std::string direct_rows = rows();
    // Both ways must start from an empty table, or the second would meet the first one's rows. The
    // delete at the end of the loop does the same for the next case.
    execute_batch(raw(), "DELETE FROM tracks");
    const Answer checked = table.call("db_save_tracks", read_json(args), CallContext{app, ""});
    EXPECT_EQ(json_text(direct.value), json_text(checked.value));
    EXPECT_EQ(direct.ok, checked.ok);
    EXPECT_EQ(direct_rows, rows());
    execute_batch(raw(), "DELETE FROM tracks");
  }
  // Stores only id 1, so the lists below cover a known id, an unknown one ("9") and a repeated
  // one, followed by a wrongly typed id and a value that is no list.
  ok("db_save_tracks", {{"tracks", {{{"id", "1"}, {"title", "T"}, {"artist_name", "A"}, {"updated_at", 0}}}}});
  for (const std::string args : {R"({"ids":["1","9","1"]})", R"({"ids":[1]})", R"({"ids":"1"})"}) {
    EXPECT_EQ(json_text(via_message("db_get_tracks_by_ids", args).value),
              json_text(table.call("db_get_tracks_by_ids", read_json(args), CallContext{app, ""}).value))
        << args;
  }
}

TEST_F(StoreFixture, StoredTextThatIsNotUtf8IsAnsweredWithReplacementCharacters) {
  // The cast stores the bytes 41 42 FF as text without checking them. 41 42 is "AB", and FF cannot
  // occur in UTF-8, so the answer must hold "AB" followed by U+FFFD.
  execute_batch(raw(), "INSERT INTO tracks (id, title, artist_name, updated_at) VALUES ('1', CAST(X'4142FF' AS TEXT), 'A', 0)");
  const Answer answer = call("db_get_tracks_by_ids", {{"ids", {"1"}}});
  ASSERT_TRUE(answer.ok) << answer.error();
  EXPECT_NE(json_text(answer.value).find("AB\xef\xbf\xbd"), std::string::npos);
}

}  // namespace
}  // namespace fenwa
