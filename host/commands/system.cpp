/*
 * Adds two commands to the table, both marked Runs::Main and both answering null; a PlatformError
 * from the sound settings becomes a CommandError with the same text.
 */
#include "host/commands/system.h"

#include "host/app_state.h"
#include "host/platform/platform_error.h"
#include "host/platform/sound_settings.h"

namespace fenwa {

void add_open_sound_settings_command(CommandTable& table) {
  table.add({"open_sound_settings", Runs::Main, {}, [](const Json&, CallContext&) -> Json {
               try {
                 open_sound_settings();
               } catch (const PlatformError& error) {
                 throw CommandError(error.what());
               }
               return nullptr;
             }});
}

void add_toggle_devtools_command(CommandTable& table) {
  table.add({"toggle_devtools", Runs::Main, {}, [](const Json&, CallContext& context) -> Json {
               // Acts on the window the call came from, as the context names it.
               context.app.shell->toggle_devtools(context.caller);
               return nullptr;
             }});
}

}  // namespace fenwa
