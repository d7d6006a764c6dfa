/*
 * Registers two commands that drive the host from outside: one raises an event through the shell,
 * the other takes a chosen time.
 */
#include "host/shell/automation_commands.h"

#include "host/app_state.h"

#include <chrono>
#include <thread>

namespace fenwa {

void add_automation_commands(CommandTable& table) {
  table.add({"automation_emit", Runs::Main, {{"event", arg::string()}, {"payload", arg::any(), true}},
             [](const Json& args, CallContext& context) -> Json {
               context.app.shell->emit(args["event"], args["payload"]);
               return nullptr;
             }});
  // The handler blocks its thread for the whole wait; under Runs::Main that would stall the event
  // loop.
  table.add({"automation_sleep", Runs::Async, {{"ms", arg::integer(0, 10000)}},
             [](const Json& args, CallContext&) -> Json {
               std::this_thread::sleep_for(std::chrono::milliseconds(args["ms"].get<int>()));
               return args["ms"];
             }});
}

}  // namespace fenwa
