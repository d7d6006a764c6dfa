#include "host/commands/host_notices.h"

#include "host/app_state.h"

namespace fenwa {

void add_host_notices_command(CommandTable& table) {
  table.add({"take_host_notices", Runs::Main, {}, [](const Json&, CallContext& context) -> Json {
               Json notices = std::move(context.app.notices);
               context.app.notices.clear();
               return notices;
             }});
}

}  // namespace fenwa
