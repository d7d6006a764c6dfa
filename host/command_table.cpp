#include "host/command_table.h"

#include <exception>
#include <future>

#include "host/app_state.h"
#include "host/json_document.h"

namespace fenwa {

// Walks the declared parameters, not the given keys: an undeclared key is dropped without an
// error, and the first bad parameter in declaration order decides the message.
Json checked_args(const Command& command, Json given) {
  // Null arguments count as an empty object, so a command without required parameters accepts
  // them.
  if (given.is_null()) given = Json::object();
  if (!given.is_object()) {
    throw CommandError("invalid args for command `" + command.name +
                       "`: expected an object of named arguments, found " + arg::describe(given));
  }
  Json checked = Json::object();
  for (const Param& param : command.params) {
    auto found = given.find(param.key);
    if (found == given.end() || found->is_null()) {
      if (param.optional) {
        checked[param.key] = nullptr;
        continue;
      }
      // A null given for a required parameter is not "missing": it goes on to the check below,
      // whose reason becomes the error text.
      if (found == given.end()) {
        throw CommandError(invalid_args_text(
            param.key, command.name, "command " + command.name + " missing required key " + param.key));
      }
    }
    // An empty reason means the value is accepted.
    if (std::string reason = param.check(*found); !reason.empty()) {
      throw CommandError(invalid_args_text(param.key, command.name, reason));
    }
    checked[param.key] = std::move(*found);
  }
  return checked;
}

namespace {

template <typename Body>
Answer run_guarded(Body&& body) {
  // CommandError has to be caught before std::exception, its base: in the other order its text
  // would gain the "task failed: " prefix.
  try {
    return Answer::success(body());
  } catch (const CommandError& error) {
    return Answer::failure(error.what());
  } catch (const std::exception& error) {
    return Answer::failure(std::string("task failed: ") + error.what());
  }
}

Answer run_body(const Command& command, const Json& args, CallContext& context) {
  return run_guarded([&] { return command.handler(args, context); });
}

}  // namespace

std::string not_found_text(std::string_view name) {
  return "Command " + std::string(name) + " not found";
}

std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " +
         std::string(reason);
}

void CommandTable::add(Command command) { commands_.push_back(std::move(command)); }

// With two commands of one name, the first registered is found. The pointer refers into commands_,
// so a later add can invalidate it; queued async calls hold such a pointer, so registration has to
// be finished before dispatching starts and the table has to outlive those calls.
const Command* CommandTable::find(std::string_view name) const {
  for (const Command& command : commands_) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

void CommandTable::dispatch(std::string_view name, Json args, CallContext context, Reply reply) const {
  const Command* command = find(name);
  if (!command) {
    reply(Answer::failure(not_found_text(name)));
    return;
  }
  // Lookup and argument errors are replied on the calling thread, for async commands too; the pool
  // sees just calls whose arguments passed.
  Json checked;
  try {
    checked = checked_args(*command, std::move(args));
  } catch (const CommandError& error) {
    reply(Answer::failure(error.what()));
    return;
  }
  if (command->runs == Runs::Main) {
    reply(run_body(*command, checked, context));
    return;
  }
  // The body may wait (network, files, the blocking pool): it runs on the
  // pool for blocking work, where waiting holds back no other command.
  context.app.runtime->spawn_blocking(
      [command, checked = std::move(checked), context, reply = std::move(reply)]() mutable {
        // The task owns its arguments, context and reply, as dispatch has returned by now. The
        // lambda is mutable because the handler takes the context by non-const reference.
        reply(run_body(*command, checked, context));
      });
}

void CommandTable::dispatch_parsed(std::string_view name, const JsonNode& args, CallContext context,
                                   Reply reply) const {
  const Command* command = find(name);
  if (command && command->direct && command->runs == Runs::Main) {
    std::optional<Json> direct_answer;
    // run_guarded expects a body returning Json, so the lambda returns a dummy null and passes the
    // real, optional result out through direct_answer.
    Answer answer = run_guarded([&]() -> Json {
      direct_answer = command->direct(args, context);
      return nullptr;
    });
    // An error thrown by the direct handler is final. Without an error, a value is the answer, and
    // nullopt falls through to the checked way below.
    if (!answer.ok || direct_answer) {
      reply(answer.ok ? Answer::success(std::move(*direct_answer)) : std::move(answer));
      return;
    }
  }
  dispatch(name, to_json(args), std::move(context), std::move(reply));
}

namespace {

// Runs `dispatch` (given a reply) and waits for the reply.
template <typename Dispatch>
Answer call_and_wait(Dispatch&& dispatch) {
  // Shared because a Reply is a std::function, which needs a copyable callable, while a promise
  // can only be moved. The reply's copy also keeps the promise alive on the worker thread while
  // this one wakes up. A second reply would make set_value throw.
  auto promise = std::make_shared<std::promise<Answer>>();
  auto future = promise->get_future();
  dispatch([promise](Answer answer) { promise->set_value(std::move(answer)); });
  return future.get();
}

}  // namespace

Answer CommandTable::call_parsed(std::string_view name, const JsonNode& args, CallContext context) const {
  return call_and_wait([&](Reply reply) { dispatch_parsed(name, args, std::move(context), std::move(reply)); });
}

Answer CommandTable::call(std::string_view name, Json args, CallContext context) const {
  return call_and_wait([&](Reply reply) { dispatch(name, std::move(args), std::move(context), std::move(reply)); });
}

}  // namespace fenwa
