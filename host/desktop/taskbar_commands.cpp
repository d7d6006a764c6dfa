#include "host/desktop/taskbar_commands.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <utility>

#include "host/desktop/taskbar.h"

namespace fenwa {
namespace {

// A finite number, at least 0.
ArgCheck non_negative() {
  return [](const Json& value) {
    if (!value.is_number()) return "invalid type: " + arg::describe(value) + ", expected a number";
    const double number = value.get<double>();
    return std::isfinite(number) && number >= 0 ? std::string() : "invalid value: expected a number of at least 0";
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
              {"duration", non_negative()},
              {"position", non_negative()},
              {"canGoNext", arg::boolean()},
              {"canGoPrevious", arg::boolean()},
              {"volume", non_negative()}},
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
               song.volume = std::min(args.at("volume").get<double>(), 1.0);
               song.reported = std::chrono::steady_clock::now();
               taskbar::report_now_playing(std::move(song));
               return nullptr;
             }});
}

}  // namespace fenwa
