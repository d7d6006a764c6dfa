#pragma once
// Checks of one argument value against the type a command expects. A check
// answers an empty string when the value fits, else the reason it does not;
// the reason becomes the tail of the "invalid args" error text.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/json.h"

namespace fenwa {

using ArgCheck = std::function<std::string(const Json&)>;

namespace arg {

ArgCheck any();
ArgCheck string();
ArgCheck boolean();
// A JSON integer within [min, max]; a fractional number never fits.
ArgCheck integer(std::int64_t min, std::int64_t max);
ArgCheck object();
ArgCheck array_of(ArgCheck element);

// One field of a record argument (an object with named fields).
struct Field {
  std::string name;
  ArgCheck check;
  bool optional = false;  // may be missing or null
};
// An object whose listed fields fit their checks; other keys are ignored.
ArgCheck record(std::vector<Field> fields);

// A short description of a JSON value for reasons ("string \"true\"", "null", ...).
std::string describe(const Json& value);

}  // namespace arg
}  // namespace fenwa
