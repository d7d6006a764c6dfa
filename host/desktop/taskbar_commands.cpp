#include "host/desktop/taskbar_commands.h"

#include <chrono>
#include <cmath>
#include <string>
#include <utility>

#include "host/app_state.h"
#include "host/desktop/taskbar.h"

namespace fenwa {
namespace {

// Longer than any song or station runs, and small enough to stay exact in
// the media controls' microseconds.
constexpr double kMaxSeconds = 1e9;

// A finite number within [0, max]; `max_text` is max as the reason shows it.
ArgCheck number_within(double max, std::string max_text) {
  return [max, max_text = std::move(max_text)](const Json& value) {
    if (!value.is_number()) return "invalid type: " + arg::describe(value) + ", expected a number";
    const double number = value.get<double>();
    return std::isfinite(number) && number >= 0 && number <= max
               ? std::string()
               : "invalid value: expected a number from 0 to " + max_text;
  };
}

}  // namespace

void add_taskbar_commands(CommandTable& table) {
  // Stores the UI's playback state; the buttons belong to the main thread, so
  // their refresh is posted there and runs after this call has answered.
  table.add({"update_taskbar_playback_state",
             Runs::Main,
             {{"isPlaying", arg::boolean()}, {"hasTrack", arg::boolean()}},
             [](const Json& args, CallContext& context) -> Json {
               taskbar::store_flags({args.at("isPlaying").get<bool>(), args.at("hasTrack").get<bool>()});
               taskbar::notify_playback_observers();
               Shell& shell = *context.app.shell;
               if (shell.has_window("main")) {
                 shell.post_to_main([] { taskbar::refresh_thumb_buttons(false); });
               }
               return nullptr;
             }});
  // The loaded song for the desktop's media controls (MPRIS on Linux).
  table.add({"update_now_playing",
             Runs::Main,
             {{"trackId", arg::string()},
              {"title", arg::string()},
              {"artist", arg::string()},
              {"album", arg::string()},
              {"artworkUrl", arg::string()},
              {"duration", number_within(kMaxSeconds, "1000000000")},
              {"position", number_within(kMaxSeconds, "1000000000")},
              {"canGoNext", arg::boolean()},
              {"canGoPrevious", arg::boolean()},
              {"volume", number_within(1, "1")}},
             [](const Json& args, CallContext&) -> Json {
               taskbar::NowPlaying song;
               song.track_id = args.at("trackId").get<std::string>();
               song.title = args.at("title").get<std::string>();
               song.artist = args.at("artist").get<std::string>();
               song.album = args.at("album").get<std::string>();
               song.artwork_url = args.at("artworkUrl").get<std::string>();
               song.duration = args.at("duration").get<double>();
               song.position = args.at("position").get<double>();
               song.can_go_next = args.at("canGoNext").get<bool>();
               song.can_go_previous = args.at("canGoPrevious").get<bool>();
               song.volume = args.at("volume").get<double>();
               song.reported = std::chrono::steady_clock::now();
               taskbar::report_now_playing(std::move(song));
               return nullptr;
             }});
}

}  // namespace fenwa
