#include "host/desktop/updater_commands.h"

#include <future>
#include <memory>

#include "host/desktop/updater.h"

namespace fenwa {
namespace {

// Runs blocking `work` on the runtime's pool for blocking work and waits for
// its result (or its exception).
template <typename Work>
auto on_blocking_pool(Runtime& runtime, Work work) -> decltype(work()) {
  auto task = std::make_shared<std::packaged_task<decltype(work())()>>(std::move(work));
  auto result = task->get_future();
  runtime.spawn_blocking([task] { (*task)(); });
  return result.get();
}

}  // namespace

void add_update_commands(CommandTable& table) {
  table.add({"check_for_updates", Runs::Async, {}, [](const Json&, CallContext& context) -> Json {
               const std::string feed_base = context.app.settings.update_feed_base;
               const auto version =
                   on_blocking_pool(*context.app.runtime, [feed_base] { return updater::check_update_version(feed_base); });
               return version ? Json(*version) : Json(nullptr);
             }});
  table.add({"apply_update", Runs::Async, {}, [](const Json&, CallContext& context) -> Json {
               const std::string feed_base = context.app.settings.update_feed_base;
               on_blocking_pool(*context.app.runtime, [feed_base] { updater::apply_update(feed_base); });
               return nullptr;
             }});
}

}  // namespace fenwa
