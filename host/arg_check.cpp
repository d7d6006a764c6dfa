/*
 * Each factory packs its limits or inner checks into a closure that can be run long after the
 * factory has returned. The checks for arrays and records run their inner checks on each part and
 * put the place in front of the reason, so a nested misfit reads as a path, such as "field `ids`:
 * element 2: invalid type: null, expected a string". They stop at the first misfit, so one reason
 * comes back even when several parts are wrong.
 */
#include "host/arg_check.h"

namespace fenwa::arg {

std::string describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "boolean `" + value.dump() + "`";
    case Json::value_t::string: return "string " + json_text(value);
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "integer `" + value.dump() + "`";
    case Json::value_t::number_float: return "floating point `" + value.dump() + "`";
    // Arrays and objects give only their kind, so the reason stays short however much they hold.
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "value";
  }
}

ArgCheck any() {
  return [](const Json&) { return std::string(); };
}

ArgCheck string() {
  return [](const Json& value) {
    return value.is_string() ? std::string() : "invalid type: " + describe(value) + ", expected a string";
  };
}

ArgCheck boolean() {
  return [](const Json& value) {
    return value.is_boolean() ? std::string() : "invalid type: " + describe(value) + ", expected a boolean";
  };
}

ArgCheck integer(std::int64_t min, std::int64_t max) {
  return [min, max](const Json& value) -> std::string {
    const auto range = [&] {
      return "an integer between " + std::to_string(min) + " and " + std::to_string(max);
    };
    // Comes before the is_number_integer test, which is true for unsigned values too. With max
    // 100, 18446744073709551615 is compared as unsigned and refused, where reading it as int64
    // would give -1. The cast relies on max not being negative.
    if (value.is_number_unsigned()) {
      if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(max)) {
        return "invalid value: " + describe(value) + ", expected " + range();
      }
      return {};
    }
    if (value.is_number_integer()) {
      const auto number = value.get<std::int64_t>();
      if (number < min || number > max) return "invalid value: " + describe(value) + ", expected " + range();
      return {};
    }
    return "invalid type: " + describe(value) + ", expected " + range();
  };
}

ArgCheck object() {
  return [](const Json& value) {
    return value.is_object() ? std::string() : "invalid type: " + describe(value) + ", expected an object";
  };
}

ArgCheck array_of(ArgCheck element) {
  return [element = std::move(element)](const Json& value) -> std::string {
    if (!value.is_array()) return "invalid type: " + describe(value) + ", expected a sequence";
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (std::string reason = element(value[i]); !reason.empty()) {
        return "element " + std::to_string(i) + ": " + reason;
      }
    }
    return {};
  };
}

ArgCheck record(std::vector<Field> fields) {
  return [fields = std::move(fields)](const Json& value) -> std::string {
    if (!value.is_object()) return "invalid type: " + describe(value) + ", expected a map";
    for (const Field& field : fields) {
      auto found = value.find(field.name);
      // An optional field passes when missing or null. A required field that is null goes on to
      // its own check, so any() accepts it while string() answers "invalid type: null, expected a
      // string".
      if (found == value.end() || found->is_null()) {
        if (field.optional) continue;
        if (found == value.end()) return "missing field `" + field.name + "`";
      }
      if (std::string reason = field.check(*found); !reason.empty()) {
        return "field `" + field.name + "`: " + reason;
      }
    }
    return {};
  };
}

}  // namespace fenwa::arg
