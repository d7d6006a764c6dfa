#pragma once
// The SQL of a described record (record_fields.h): its column list, SELECT,
// INSERT or UPSERT and CREATE TABLE texts, and the binding and reading of one
// row. Texts are built once per record type.
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "host/db/record_fields.h"
#include "host/db/sqlite_statement.h"

namespace fenwa {

// "id, title, ..." in column order.
template <DescribedRecord Record>
const std::string& column_list() {
  static const std::string text = [] {
    std::string columns;
    for (const FieldOf<Record>& field : Described<Record>::fields) {
      if (!columns.empty()) columns += ", ";
      columns += field.name;
    }
    return columns;
  }();
  return text;
}

// "SELECT <columns> FROM <table>"; read its rows with read_row.
template <DescribedRecord Record>
const std::string& select_sql() {
  static const std::string text =
      "SELECT " + column_list<Record>() + " FROM " + std::string(Described<Record>::table);
  return text;
}

namespace detail {
// Whether the record's stamp column is written after its fields.
template <DescribedRecord Record>
bool stamp_after_fields() {
  const std::string_view stamp = Described<Record>::stamp;
  if (stamp.empty()) return false;
  for (const FieldOf<Record>& field : Described<Record>::fields) {
    if (field.name == stamp) return false;
  }
  return true;
}
}  // namespace detail

// "INSERT INTO <table> (<columns>) VALUES (?1, ...)", followed, when the
// record has a key, by "ON CONFLICT(<key>) DO UPDATE SET" every other column
// to its new value. Bind it with bind_row.
template <DescribedRecord Record>
const std::string& insert_sql() {
  static const std::string text = [] {
    std::vector<std::string_view> columns;
    for (const FieldOf<Record>& field : Described<Record>::fields) columns.push_back(field.name);
    if (detail::stamp_after_fields<Record>()) columns.push_back(Described<Record>::stamp);
    std::string names, values, updates;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const std::string column(columns[i]);
      names += (i ? ", " : "") + column;
      values += (i ? ", ?" : "?") + std::to_string(i + 1);
      if (columns[i] == Described<Record>::key) continue;
      updates += (updates.empty() ? "" : ", ") + column + " = excluded." + column;
    }
    std::string sql = "INSERT INTO " + std::string(Described<Record>::table);
    sql += " (" + names + ") VALUES (" + values + ")";
    if (!Described<Record>::key.empty()) {
      sql += " ON CONFLICT(" + std::string(Described<Record>::key) + ") DO UPDATE SET " + updates;
    }
    return sql;
  }();
  return text;
}

// Binds the record's fields to parameters 1, 2, ... in column order, the
// store's clock `now` in its stamp column (a record without one needs none).
template <DescribedRecord Record>
void bind_row(Statement& statement, const Record& record, std::int64_t now = 0) {
  const std::string_view stamp = Described<Record>::stamp;
  for_each_field<Record>([&](std::size_t index, const FieldOf<Record>& field, auto member) {
    const int parameter = static_cast<int>(index + 1);
    if constexpr (std::is_same_v<typename MemberValue<decltype(member)>::type, std::int64_t>) {
      if (field.name == stamp) return statement.bind(parameter, now);
    }
    statement.bind(parameter, record.*member);
  });
  if (detail::stamp_after_fields<Record>()) statement.bind(static_cast<int>(field_count<Record>() + 1), now);
}

// The record of the current row of a select_sql statement.
template <DescribedRecord Record>
Record read_row(const Statement& row) {
  Record record;
  for_each_field<Record>([&](std::size_t index, const FieldOf<Record>&, auto member) {
    using Value = typename MemberValue<decltype(member)>::type;
    const int column = static_cast<int>(index);
    if constexpr (std::is_same_v<Value, std::string>) record.*member = row.text(column);
    if constexpr (std::is_same_v<Value, OptionalText>) record.*member = row.optional_text(column);
    if constexpr (std::is_same_v<Value, std::int64_t>) record.*member = row.integer(column);
    if constexpr (std::is_same_v<Value, OptionalInteger>) record.*member = row.optional_integer(column);
  });
  return record;
}

// "CREATE TABLE IF NOT EXISTS <table> (\n  <column> <declaration>,\n ...\n);\n"
template <DescribedRecord Record>
std::string create_table_sql() {
  std::string sql = "CREATE TABLE IF NOT EXISTS " + std::string(Described<Record>::table) + " (\n";
  bool first = true;
  for (const FieldOf<Record>& field : Described<Record>::fields) {
    sql += first ? "  " : ",\n  ";
    sql += std::string(field.name) + " " + std::string(field.declaration);
    first = false;
  }
  return sql + "\n);\n";
}

// "ALTER TABLE <table> ADD COLUMN <column> <declaration>;" for a column the
// table lacks (a file made before the column existed).
template <DescribedRecord Record>
std::string add_column_sql(const FieldOf<Record>& field) {
  return "ALTER TABLE " + std::string(Described<Record>::table) + " ADD COLUMN " + std::string(field.name) + " " +
         std::string(field.declaration) + ";";
}

}  // namespace fenwa
