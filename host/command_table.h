#pragma once
// The table of commands the UI may call: each command's name, where it runs,
// its parameters and its handler, and the dispatch of one call.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/arg_check.h"
#include "host/command_answer.h"

namespace fenwa {

struct CallContext;  // host/app_state.h: what a command knows about its call

enum class Runs { Main, Async };

struct Param {
  std::string key;        // camelCase key in the argument object
  ArgCheck check;
  bool optional = false;  // may be missing or null
};

// The body sees an object holding exactly the parameters' keys, each value
// already checked; a missing optional parameter is null.
using Handler = std::function<Json(const Json& args, CallContext& context)>;

struct JsonNode;  // host/json_document.h
// A bulk command's fast way in: reads the arguments straight out of the
// parsed call into its records and runs the body, with no Json tree between.
// Answers nullopt, having done nothing, when the arguments are not in the
// plain well-typed form it reads; the call then goes the checked way, which
// accepts or refuses them with the usual texts.
using DirectHandler = std::function<std::optional<Json>(const JsonNode& args, CallContext& context)>;

struct Command {
  std::string name;
  Runs runs = Runs::Main;
  std::vector<Param> params;
  Handler handler;
  DirectHandler direct{};  // main commands only; optional
};

class CommandTable {
 public:
  void add(Command command);
  const Command* find(std::string_view name) const;
  const std::vector<Command>& commands() const { return commands_; }

  // Dispatches one call. A main command runs now and replies before this
  // returns; an async command runs on the runtime and replies from a worker
  // thread when it ends.
  void dispatch(std::string_view name, Json args, CallContext context, Reply reply) const;
  // The same for arguments still in their parsed document (the page's calls,
  // `--invoke`), which lets a bulk command read them directly.
  void dispatch_parsed(std::string_view name, const JsonNode& args, CallContext context, Reply reply) const;

  // Runs one call to the end, waiting for an async command.
  Answer call(std::string_view name, Json args, CallContext context) const;
  Answer call_parsed(std::string_view name, const JsonNode& args, CallContext context) const;

 private:
  std::vector<Command> commands_;
};

// Checks `args` against the command's parameters, in declaration order, and
// builds the object its body sees, moving the values out of `args`. Throws
// CommandError with the "invalid args" text.
Json checked_args(const Command& command, Json args);

// The error texts of dispatch, shared with the shell.
std::string not_found_text(std::string_view name);
std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view reason);

}  // namespace fenwa
