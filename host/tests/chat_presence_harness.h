#pragma once
// The chat presence as its tests drive it: the pump runs inline, the settings
// and the clock are the test's, and report() plays a song of the test's making.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/json_reader.h"
#include "host/presence/chat_presence.h"

namespace fenwa::presence::testing {

struct ChatPresenceHarness : ::testing::Test {
  ChatSettings settings{true, "123456789012345678"};
  std::int64_t now = 1'800'000'000;
  std::shared_ptr<ChatPresence> presence;

  void SetUp() override {
    ChatPresence::Hooks hooks;
    hooks.blocking = [](ChatPresence::Task task) { task(); };
    hooks.settings = [this] { return settings; };
    hooks.wall_now = [this] { return now; };
    hooks.pid = 4242;
    presence = ChatPresence::make(std::move(hooks));
  }

  void report(const std::string& id, bool playing, double position = 0) {
    taskbar::NowPlaying song;
    song.track_id = id;
    song.title = "Song " + id;
    song.artist = "Artist";
    song.artwork_url = "https://art.example/" + id + ".jpg";
    song.duration = 200;
    song.position = position;
    presence->on_playback(song, playing);
  }
};

inline Json json_of(const ChatFrame& frame) { return read_json(frame.json); }

}  // namespace fenwa::presence::testing
