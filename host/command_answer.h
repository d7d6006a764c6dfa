#pragma once
// What one command call answers, and the error a command body throws: the
// pieces the window bridges and the start-up share with the command table,
// without the application's state behind it.
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

#include "host/json.h"

namespace fenwa {

// Thrown by a command body; the message is the error text the UI receives.
class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One call's outcome: a JSON value, or an error text.
struct Answer {
  bool ok = true;
  Json value;  // the result, or the error text as a JSON string

  static Answer success(Json value) { return {true, std::move(value)}; }
  static Answer failure(std::string error) { return {false, Json(std::move(error))}; }
  std::string error() const { return ok ? std::string() : value.get<std::string>(); }
};

using Reply = std::function<void(Answer)>;

}  // namespace fenwa
