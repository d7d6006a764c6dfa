/*
 * Runs a CommandTable against six small commands that each show one behaviour: echoing arguments,
 * returning null, throwing, or running as an async task. A test passes a name and JSON arguments
 * to call(), which hands them to the table with a new context and returns the Answer, so lookup,
 * argument checks, execution and error text are covered in one pass. The counter bodies_run is the
 * shared state that shows whether a body was reached.
 */
#include "host/command_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>

#include "host/app_state.h"
#include "host/shell/headless_shell.h"

namespace fenwa {
namespace {

struct TableFixture : ::testing::Test {
  HeadlessShell shell;
  Runtime runtime{1, 1};
  AppState app{Settings{}, &shell, &runtime};
  CommandTable table;
  // Raised by echo_limit, set_flags and remove; the async and failing commands leave it alone.
  std::atomic<int> bodies_run{0};

  void SetUp() override {
    // The trailing true makes `limit` optional; the argument lists without it are required. The
    // upper bound is the largest 32-bit unsigned value, 4294967295.
    table.add({"echo_limit", Runs::Main, {{"limit", arg::integer(0, std::numeric_limits<std::uint32_t>::max()), true}},
               [this](const Json& args, CallContext&) {
                 ++bodies_run;
                 return args.at("limit");
               }});
    table.add({"set_flags", Runs::Main, {{"isPlaying", arg::boolean()}, {"hasTrack", arg::boolean()}},
               [this](const Json& args, CallContext&) {
                 ++bodies_run;
                 return args;
               }});
    table.add({"remove", Runs::Main, {{"catalogId", arg::string()}},
               [this](const Json&, CallContext&) -> Json {
                 ++bodies_run;
                 return nullptr;
               }});
    table.add({"slow_async", Runs::Async, {{"ids", arg::array_of(arg::string())}},
               [](const Json& args, CallContext&) -> Json { return args.at("ids").size(); }});
    // A body that only throws needs the written `-> Json`: its deduced return type would be void,
    // which gives the table no value.
    table.add({"failing_async", Runs::Async, {},
               [](const Json&, CallContext&) -> Json { throw std::runtime_error("boom"); }});
    table.add({"failing_main", Runs::Main, {},
               [](const Json&, CallContext&) -> Json { throw CommandError("写入配置文件失败: disk full"); }});
  }

  Answer call(std::string_view name, const Json& args) { return table.call(name, args, CallContext{app, ""}); }
};

TEST_F(TableFixture, UnknownNameFailsWithNotFoundText) {
  Answer answer = call("db_get_trakcs", Json::object());
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.error(), "Command db_get_trakcs not found");
}

TEST_F(TableFixture, ArgumentErrorsNameKeyAndCommandAndRunNothing) {
  struct Case {
    const char* command;
    Json args;
    const char* expected;
  };
  // A wrong type and a wrong range get different texts: 1.5 is no integer at all, while -1 and
  // 4294967296 (2^32, one above the maximum) are integers out of bounds. A null for a required key
  // is a type error, not a missing key. Array positions count from 0, so the 2 in {"1", 2} is
  // element 1.
  const Case cases[] = {
      {"remove", {{"catalog_id", "1"}},
       "invalid args `catalogId` for command `remove`: command remove missing required key catalogId"},
      {"set_flags", {{"isPlaying", "true"}, {"hasTrack", true}},
       "invalid args `isPlaying` for command `set_flags`: invalid type: string \"true\", expected a boolean"},
      {"set_flags", {{"isPlaying", true}},
       "invalid args `hasTrack` for command `set_flags`: command set_flags missing required key hasTrack"},
      {"remove", {{"catalogId", nullptr}},
       "invalid args `catalogId` for command `remove`: invalid type: null, expected a string"},
      {"echo_limit", {{"limit", 1.5}},
       "invalid args `limit` for command `echo_limit`: invalid type: floating point `1.5`, expected an integer "
       "between 0 and 4294967295"},
      {"echo_limit", {{"limit", -1}},
       "invalid args `limit` for command `echo_limit`: invalid value: integer `-1`, expected an integer between 0 "
       "and 4294967295"},
      {"echo_limit", {{"limit", 4294967296LL}},
       "invalid args `limit` for command `echo_limit`: invalid value: integer `4294967296`, expected an integer "
       "between 0 and 4294967295"},
      {"slow_async", {{"ids", {"1", 2}}},
       "invalid args `ids` for command `slow_async`: element 1: invalid type: integer `2`, expected a string"},
  };
  for (const Case& c : cases) {
    Answer answer = call(c.command, c.args);
    EXPECT_FALSE(answer.ok) << c.command;
    EXPECT_EQ(answer.error(), c.expected);
  }
  EXPECT_EQ(bodies_run, 0);
}

TEST_F(TableFixture, OptionalMayBeMissingOrNullAndExtraKeysAreIgnored) {
  EXPECT_EQ(call("echo_limit", Json::object()).value, nullptr);
  EXPECT_EQ(call("echo_limit", {{"limit", nullptr}}).value, nullptr);
  EXPECT_EQ(call("echo_limit", {{"limit", 7}, {"track_id", "x"}}).value, 7);
  Answer flags = call("set_flags", {{"isPlaying", true}, {"hasTrack", false}, {"extra", 1}});
  // set_flags returns the arguments it was given, so equality here shows that `extra` was dropped
  // before the body ran. The outer parentheses keep the macro from splitting at the commas inside
  // the braces.
  EXPECT_EQ(flags.value, (Json{{"isPlaying", true}, {"hasTrack", false}}));
}

TEST_F(TableFixture, AsyncCommandsAnswerThroughTheRuntime) {
  EXPECT_EQ(call("slow_async", {{"ids", {"1", "2", "3"}}}).value, 3);
  Answer failed = call("failing_async", Json::object());
  EXPECT_FALSE(failed.ok);
  // An ordinary exception from an async body gets the prefix "task failed: ", whereas the
  // CommandError in the next test arrives without one.
  EXPECT_EQ(failed.error(), "task failed: boom");
}

TEST_F(TableFixture, CommandErrorTextReachesTheCallerUnchanged) {
  EXPECT_EQ(call("failing_main", Json::object()).error(), "写入配置文件失败: disk full");
}

TEST_F(TableFixture, ArgumentsMustBeAnObject) {
  Answer answer = call("remove", Json::array());
  EXPECT_FALSE(answer.ok);
  EXPECT_NE(answer.error().find("invalid args"), std::string::npos);
}

}  // namespace
}  // namespace fenwa
