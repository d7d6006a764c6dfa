#pragma once
// A record of the store described once, as a table of its fields: the key
// (which is also the column's name), the member that holds it and, for a row
// of a table, the column's declaration. Whether a field is text or an integer,
// and whether it is required, follows from the member's type: std::string and
// std::int64_t are required, the optional ones may be missing or null.
// The JSON, the argument checks, the direct reader and the SQL of a record are
// all built from its table.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace fenwa {

using OptionalText = std::optional<std::string>;
using OptionalInteger = std::optional<std::int64_t>;

template <typename Record>
struct FieldOf {
  using Member = std::variant<std::string Record::*, OptionalText Record::*, std::int64_t Record::*,
                              OptionalInteger Record::*>;
  std::string_view name;
  Member member;
  // The column as the schema declares it; empty for a record that is only an input.
  std::string_view declaration = {};

  bool required() const { return member.index() == 0 || member.index() == 2; }
};

// Specialised for every record next to its struct: `fields`, an array of
// FieldOf<Record> in column order, and for a record written or read as rows
// `table`, with `key` (the column an upsert meets conflicts on, empty for a
// plain insert) and `stamp` (the column the store's clock fills, empty for
// none; when it is not one of the fields it is written after them).
template <typename Record>
struct Described;

template <typename Record>
concept DescribedRecord = requires { Described<Record>::fields; };

template <typename Member>
struct MemberValue;
template <typename Record, typename Value>
struct MemberValue<Value Record::*> {
  using type = Value;
};

// Calls `visit(index, field, member)` for every field in order, with the
// member pointer of its own type.
template <DescribedRecord Record, typename Visit>
void for_each_field(Visit&& visit) {
  std::size_t index = 0;
  for (const FieldOf<Record>& field : Described<Record>::fields) {
    std::visit([&](auto member) { visit(index, field, member); }, field.member);
    ++index;
  }
}

template <DescribedRecord Record>
constexpr std::size_t field_count() {
  return std::size(Described<Record>::fields);
}

}  // namespace fenwa
