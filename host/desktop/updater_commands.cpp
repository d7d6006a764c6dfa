#include "host/desktop/updater_commands.h"

#include "host/desktop/package_install.h"
#include "host/desktop/updater.h"
#include "host/platform/executable.h"

namespace fenwa {

// All run on the pool for blocking work, like every async command body.
void add_update_commands(CommandTable& table) {
  table.add({"update_release_page", Runs::Async, {}, [](const Json&, CallContext& context) -> Json {
               if (!updater::installed_by_package_manager(running_executable())) return nullptr;
               return context.app.settings.update_release_page;
             }});
  table.add({"check_for_updates", Runs::Async, {}, [](const Json&, CallContext& context) -> Json {
               const auto version = updater::check_update_version(context.app.settings.update_feed_base);
               return version ? Json(*version) : Json(nullptr);
             }});
  table.add({"apply_update", Runs::Async, {}, [](const Json&, CallContext& context) -> Json {
               updater::apply_update(context.app.settings.update_feed_base);
               return nullptr;
             }});
}

}  // namespace fenwa
