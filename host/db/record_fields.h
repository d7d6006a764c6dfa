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
#include <utility>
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
// A column added to a table later must allow NULL or have a DEFAULT: an older
// file gains it with ALTER TABLE ... ADD COLUMN when the store opens.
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

template <DescribedRecord Record>
constexpr std::size_t field_count() {
  return std::size(Described<Record>::fields);
}

namespace detail {
template <typename Record, std::size_t Index, typename Visit>
void visit_field(Visit& visit) {
  constexpr const FieldOf<Record>& field = Described<Record>::fields[Index];
  constexpr auto member = std::get<field.member.index()>(field.member);
  visit(Index, field, member);
}

template <typename Record, typename Visit, std::size_t... Index>
void visit_fields(Visit& visit, std::index_sequence<Index...>) {
  (visit_field<Record, Index>(visit), ...);
}
}  // namespace detail

// Calls `visit(index, field, member)` for every field in order, with the
// member pointer of its own type (known when compiling: nothing is looked up
// at run time).
template <DescribedRecord Record, typename Visit>
void for_each_field(Visit&& visit) {
  detail::visit_fields<Record>(visit, std::make_index_sequence<field_count<Record>()>());
}

}  // namespace fenwa
