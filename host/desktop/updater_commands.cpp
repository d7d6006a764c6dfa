#include "host/desktop/updater_commands.h"

#include <chrono>
#include <exception>
#include <string>

#include "host/desktop/package_install.h"
#include "host/desktop/updater.h"
#include "host/platform/executable.h"

namespace fenwa {
namespace {

// Runs one call into the update service; its failures are the command's.
template <typename Call>
auto answered(Call call) -> decltype(call()) {
  try {
    return call();
  } catch (const updater::UpdateError& error) {
    throw CommandError(error.what());
  }
}

}  // namespace

// All run on the pool for blocking work, like every async command body.
void add_update_commands(CommandTable& table) {
  table.add({"update_release_page", Runs::Async, {}, [](const Json&, CallContext& context) -> Json {
               if (!updater::installed_by_package_manager(running_executable())) return nullptr;
               return context.app.settings.update_release_page;
             }});
  table.add({"check_for_updates", Runs::Async, {}, [](const Json&, CallContext& context) -> Json {
               const auto version =
                   answered([&] { return updater::check_update_version(context.app.settings.update_feed_base); });
               return version ? Json(*version) : Json(nullptr);
             }});
  table.add({"apply_update", Runs::Async, {}, [](const Json&, CallContext& context) -> Json {
               answered([&] { updater::apply_update(context.app.settings.update_feed_base); });
               return nullptr;
             }});
}

void updater::schedule_startup_update_check(AppState& app) {
  Shell& shell = *app.shell;
  Runtime& runtime = *app.runtime;
  const std::string feed_base = app.settings.update_feed_base;
  runtime.spawn_after(std::chrono::milliseconds(app.settings.update_check_delay_ms), [&shell, &runtime, feed_base] {
    runtime.spawn_blocking([&shell, feed_base] {
      try {
        if (auto version = check_update_version(feed_base)) shell.emit("update-available", *version);
      } catch (const std::exception&) {
        // Nobody asked for this check: its failures are not reported.
      }
    });
  });
}

}  // namespace fenwa
