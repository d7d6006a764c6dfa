// The mini player's window and relay through a recording headless shell: the
// kept position as it is read back, one window however often it opens, and
// what the pages are sent.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <utility>
#include <vector>

#include "host/app_state.h"
#include "host/shell/headless_shell.h"
#include "host/shell/mini_player.h"
#include "host/platform/paths.h"
#include "host/tests/temp_profile.h"

namespace fenwa {
namespace {

// Creation and showing are recorded and then passed on, so the base class still does its own part
// for the window. A move is only recorded and reported as successful.
class RecordingShell : public HeadlessShell {
 public:
  void create_window(const WindowConfig& config) override {
    created.push_back(config);
    HeadlessShell::create_window(config);
  }
  bool set_position(const std::string& label, WindowPosition position) override {
    moved.emplace_back(label, position);
    return true;
  }
  bool show(const std::string& label) override {
    shown.push_back(label);
    return HeadlessShell::show(label);
  }
  std::vector<WindowConfig> created;
  std::vector<std::pair<std::string, WindowPosition>> moved;
  std::vector<std::string> shown;
};

// The members are built from top to bottom and depend on each other: the profile comes before the
// paths taken from it, the protector before the stores, and the stores before the player.
// Reordering them would use a member before it exists.
struct MiniPlayerTest : ::testing::Test {
  testing::TempProfile profile;
  RecordingShell shell;
  Runtime runtime{1, 1};
  AppState app{Settings{}, &shell, &runtime};
  std::unique_ptr<CredentialProtector> protector =
      make_user_credential_protector(profile.data_dir() / "credential.key", false);
  KvStores stores{paths::roaming_config_dir(), *protector};
  MiniPlayer mini_player{stores};
  CommandTable table;

  // The commands are bound to this fixture's own player, so a state published in one test isn't
  // there in another.
  void SetUp() override { add_mini_player_commands(table, mini_player); }
  // Goes through the command table by name, as a call from the window "main", so the argument
  // checks of the commands are tested too.
  Answer call(std::string_view name, const Json& args = Json::object()) {
    return table.call(name, args, CallContext{app, "main"});
  }
  // Writes raw text instead of JSON values so that a test can keep a broken file. The folder is
  // made first because ofstream doesn't create one, and the temporary stream closes at the end of
  // the statement, which puts the text on disk before the player reads it.
  void keep(const std::string& text) {
    std::filesystem::create_directories(paths::roaming_config_dir());
    std::ofstream(paths::roaming_config_dir() / "window_state.json") << text;
  }
};

TEST_F(MiniPlayerTest, OpensOneWindowAboveTheOthersAtTheKeptPosition) {
  keep(R"({"miniPlayer": {"x": -40, "y": 900}})");
  ASSERT_TRUE(call("mini_player_open").ok);
  ASSERT_TRUE(call("mini_player_open").ok);
  ASSERT_EQ(shell.created.size(), 1u);
  EXPECT_EQ(shell.created[0].label, "mini");
  EXPECT_TRUE(shell.created[0].always_on_top);
  EXPECT_FALSE(shell.created[0].visible) << "placed before it is shown";
  // Two opens but one move: the second open shows the existing window again and leaves it where it
  // is.
  ASSERT_EQ(shell.moved.size(), 1u);
  EXPECT_EQ(shell.moved[0].second.x, -40);
  EXPECT_EQ(shell.moved[0].second.y, 900);
  EXPECT_EQ(shell.shown, (std::vector<std::string>{"mini", "mini"}));
}

TEST_F(MiniPlayerTest, AKeptPositionThatDoesNotReadOpensWhereTheDesktopPutsIt) {
  // In turn: x as a string, a missing y, an x of 2^32 that is too large for 32 bits and would
  // become 0 if cut down, an array in place of the object, a fraction, and text that isn't JSON. A
  // good y doesn't rescue a bad x; the pair is dropped as a whole.
  for (const char* text : {R"({"miniPlayer": {"x": "10", "y": 10}})", R"({"miniPlayer": {"x": 10}})",
                           R"({"miniPlayer": {"x": 4294967296, "y": 10}})", R"({"miniPlayer": [10, 10]})",
                           R"({"miniPlayer": {"x": 1.5, "y": 10}})", "not json"}) {
    SCOPED_TRACE(text);
    // Shell, state and player are new for each text, since a player that had already opened its
    // window would not place it again.
    RecordingShell fresh;
    AppState state{Settings{}, &fresh, &runtime};
    keep(text);
    MiniPlayer player{stores};
    player.open(state);
    EXPECT_TRUE(fresh.moved.empty());
    EXPECT_EQ(fresh.shown, std::vector<std::string>{"mini"});
  }
}

TEST_F(MiniPlayerTest, RelaysThePublishedStateAndThePresses) {
  // Before the first publish the state is null, not an error.
  EXPECT_EQ(call("mini_player_state").value, nullptr);
  const Json state = {{"title", "Morning Tide"}, {"isPlaying", true}};
  ASSERT_TRUE(call("mini_player_publish", {{"state", state}}).ok);
  EXPECT_EQ(call("mini_player_state").value, state);
  ASSERT_TRUE(call("mini_player_press", {{"action", "toggle-play"}}).ok);
  EXPECT_EQ(call("mini_player_press", {{"action", "stop"}}).error(), "未知的迷你播放器操作: stop");
  EXPECT_FALSE(call("mini_player_publish", {{"state", "Morning Tide"}}).ok);

  const auto emitted = shell.emitted();
  // Four publish and press calls were made, but the unknown action and the state that isn't an
  // object were refused without emitting anything, which leaves two events in call order.
  ASSERT_EQ(emitted.size(), 2u);
  EXPECT_EQ(emitted[0].first, "mini-player-state");
  EXPECT_EQ(emitted[0].second, nlohmann::json(state));
  EXPECT_EQ(emitted[1], (std::pair<std::string, nlohmann::json>{"mini-player-action", "toggle-play"}));
}

}  // namespace
}  // namespace fenwa
