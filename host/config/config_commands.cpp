/*
 * Connects the configuration functions to the command table, all under Runs::Main.
 */
#include "host/config/config_commands.h"

#include "host/config/app_config.h"

namespace fenwa {

void add_config_commands(CommandTable& table) {
  table.add({"load_config", Runs::Main, {},
             [](const Json&, CallContext&) { return config_to_json(read_config()); }});
  // config_check is attached to the argument because config_from_json expects a value that has
  // passed it.
  table.add({"save_config", Runs::Main, {{"config", config_check()}},
             [](const Json& args, CallContext&) -> Json {
               try {
                 write_config(config_from_json(args.at("config")));
               } catch (const ConfigError& error) {
                 // Carries the same text on as a CommandError, the command layer's own error type.
                 throw CommandError(error.what());
               }
               return nullptr;
             }});
  table.add({"get_device_id", Runs::Main, {}, [](const Json&, CallContext&) { return Json(get_device_id()); }});
}

}  // namespace fenwa
