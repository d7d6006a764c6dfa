// Every case of cases/store_commands.json through the application's command
// table: once as a Json tree and once as the page's call text is read (the
// direct readers of the bulk commands). The UI's fake host runs the same
// cases (ui/test/storeCases.test.ts), so the two cannot drift apart.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/json_document.h"
#include "host/app_state.h"
#include "host/tests/store_cases.h"
#include "host/tests/store_fixture.h"

namespace fenwa {
namespace {

using testing::StoreFixture;

enum class Way { Tree, Text };

struct StoreCases : StoreFixture {
  Answer run(Way way, const std::string& name, const Json& args) {
    if (way == Way::Tree) return call(name, args);
    const JsonDocument document(json_text(args));
    return table.call_parsed(name, document.root(), CallContext{app, ""});
  }

  // Runs the steps of one case on a fresh store; answers the number of calls.
  int run_case(Way way, const Json& test, std::int64_t clock, const std::string& file) {
    now = clock;
    app.store = LibraryStore::open(profile.data_dir() / file, [this] { return now; });
    std::filesystem::remove(profile.config_dir() / "config.json");
    int calls = 0;
    int index = 0;
    for (const Json& step : test.at("steps")) {
      SCOPED_TRACE("step " + std::to_string(index++));
      if (step.contains("clock_at")) {
        now = step.at("clock_at").get<std::int64_t>();
        continue;
      }
      const std::string name = step.at("call").get<std::string>();
      const Json args = step.value("args", Json::object());
      const int changes = sqlite3_total_changes(raw());
      const Answer answer = run(way, name, args);
      ++calls;
      if (step.contains("error")) {
        EXPECT_FALSE(answer.ok) << name << " answered " << json_text(answer.value);
        EXPECT_EQ(json_text(answer.value), json_text(step.at("error")));
        EXPECT_EQ(sqlite3_total_changes(raw()), changes) << name << " wrote although it failed";
      } else {
        EXPECT_TRUE(answer.ok) << name << ": " << answer.error();
        EXPECT_EQ(json_text(answer.value), json_text(step.at("answer"))) << name;
      }
    }
    return calls;
  }
};

TEST_F(StoreCases, EveryCaseAnswersAsTheTableSays) {
  const Json cases = read_json(kStoreCasesText);
  const std::int64_t clock = cases.at("clock").get<std::int64_t>();
  int rows = 0;
  int calls = 0;
  for (Way way : {Way::Tree, Way::Text}) {
    int index = 0;
    for (const Json& test : cases.at("cases")) {
      const std::string name = test.at("name").get<std::string>();
      SCOPED_TRACE(std::string(way == Way::Tree ? "as a tree: " : "as text: ") + name);
      const std::string file = "case-" + std::to_string(index++) + (way == Way::Tree ? "-tree.db" : "-text.db");
      calls += run_case(way, test, clock, file);
      ++rows;
    }
  }
  ASSERT_GT(rows, 0);
  RecordProperty("cases_run", rows);
  RecordProperty("calls_run", calls);
}

}  // namespace
}  // namespace fenwa
