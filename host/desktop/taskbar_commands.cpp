#include "host/desktop/taskbar_commands.h"

#include "host/desktop/taskbar.h"

namespace fenwa {

void add_taskbar_commands(CommandTable& table) {
  // Stores the UI's playback state; the buttons belong to the main thread, so
  // their refresh is posted there and runs after this call has answered.
  table.add({"update_taskbar_playback_state",
             Runs::Main,
             {{"isPlaying", arg::boolean()}, {"hasTrack", arg::boolean()}},
             [](const Json& args, CallContext& context) -> Json {
               taskbar::store_flags({args.at("isPlaying").get<bool>(), args.at("hasTrack").get<bool>()});
               Shell& shell = *context.app.shell;
               if (shell.has_window("main")) {
                 shell.post_to_main([] { taskbar::refresh_thumb_buttons(false); });
               }
               return nullptr;
             }});
}

}  // namespace fenwa
