#pragma once
// A store in a temporary profile with a clock the test sets, reached through
// the application's command table.
#include <gtest/gtest.h>

#include <cstdint>

#include "host/command_list.h"
#include "host/app_state.h"
#include "host/shell/headless_shell.h"
#include "host/tests/temp_profile.h"

namespace fenwa::testing {

struct StoreFixture : ::testing::Test {
  TempProfile profile;
  HeadlessShell shell;
  Runtime runtime{1, 1};
  AppState app{Settings{}, &shell, &runtime};
  CommandTable table = build_command_table();
  std::int64_t now = 1'700'000'000;

  void SetUp() override {
    std::filesystem::create_directories(profile.data_dir());
    app.store = LibraryStore::open(db_path(), [this] { return now; });
  }

  std::filesystem::path db_path() const { return profile.data_dir() / "fenwa.db"; }
  sqlite3* raw() { return app.store->lock().db(); }

  Answer call(std::string_view name, const Json& args = Json::object()) {
    return table.call(name, args, CallContext{app, ""});
  }
  // The answer of a call that must succeed.
  Json ok(std::string_view name, const Json& args = Json::object()) {
    Answer answer = call(name, args);
    EXPECT_TRUE(answer.ok) << name << ": " << answer.error();
    return answer.value;
  }
  // A single number from a query on the raw connection.
  std::int64_t query_int(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(raw(), sql, -1, &statement, nullptr);
    std::int64_t value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    return value;
  }
};

}  // namespace fenwa::testing
