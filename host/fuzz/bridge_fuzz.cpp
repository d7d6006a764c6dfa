// Feeds random page messages to the bridge's message reading and, for the
// ones it accepts, to the command table the way the window's bridge does.
// Input: the message text as the page would post it; the page's token is
// "fuzz-token".
//
// Checks: nothing crashes or throws (the sanitizers watch memory and
// undefined behaviour), every answer is valid JSON text, and a bulk
// command's direct reading answers exactly what the checked way answers.
// Commands that reach outside the process only have their arguments checked.
#include <cstdint>
#include <string>
#include <string_view>

#include "host/fuzz/fuzz_world.h"
#include "host/shell/bridge_message.h"

namespace {

using namespace fenwa;
using namespace fenwa::fuzz;

World* world = nullptr;

std::string answer_text(const Answer& answer) { return (answer.ok ? "ok " : "error ") + answer_json(answer); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  world = make_world();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string why;
  const std::optional<BridgeCall> call = read_bridge_message(text, "fuzz-token", why);
  if (!call) {
    if (why.empty()) fail("a dropped message without a reason");
    return 0;
  }
  const Command* command = world->table.find(call->name);
  if (command && kReachOutside.count(command->name)) {
    try {
      checked_args(*command, to_json(call->args));
    } catch (const CommandError&) {
    }
    return 0;
  }
  const Answer answer = world->table.call_parsed(call->name, call->args, CallContext{world->app, ""});
  world->shell.drain();
  const std::string text_of_answer = answer_text(answer);
  if (command && command->direct) {
    const Answer checked = world->table.call(call->name, to_json(call->args), CallContext{world->app, ""});
    if (answer_text(checked) != text_of_answer) {
      fail(call->name + ": direct reading answered " + text_of_answer + ", the checked way " + answer_text(checked));
    }
  }
  return 0;
}
