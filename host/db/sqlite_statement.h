#pragma once
// Thin RAII helpers over the SQLite C API for the store: a prepared statement
// with typed binding and strict column reads, a batch executor and a
// transaction guard. Every failure throws StoreError with SQLite's message.
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fenwa {

// A database failure; what() is the message text the caller answers with.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws StoreError with the connection's current message.
[[noreturn]] void throw_store_error(sqlite3* db);

// Runs a batch of statements; rows they return are ignored.
void execute_batch(sqlite3* db, const char* sql);

class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters are numbered from 1. Text is bound without a copy: it must
  // stay alive until the statement is stepped.
  void bind(int index, std::string_view text);
  void bind(int index, const std::string& text) { bind(index, std::string_view(text)); }
  void bind(int index, std::int64_t number);
  void bind(int index, const std::optional<std::string>& text);
  void bind(int index, std::optional<std::int64_t> number);
  void bind(int index, std::string&& text) = delete;
  void bind(int index, std::optional<std::string>&& text) = delete;

  // Advances to the next row: true when a row is ready, false when done.
  bool step();
  // Makes the statement ready for the next set of parameters.
  void reset();

  // Strict column reads (columns numbered from 0): a value of another storage
  // class fails with the conversion message, NULL only fits the optional reads.
  std::string text(int column) const;
  std::optional<std::string> optional_text(int column) const;
  std::int64_t integer(int column) const;
  std::optional<std::int64_t> optional_integer(int column) const;

 private:
  [[noreturn]] void throw_conversion_error(int column) const;

  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
};

// BEGIN DEFERRED on construction; rolls back on destruction unless committed.
class Transaction {
 public:
  explicit Transaction(sqlite3* db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // A failing commit rolls back and throws.
  void commit();

 private:
  sqlite3* db_;
  bool open_ = true;
};

// Every remaining row of `statement`, each converted by `row(statement)`.
template <typename Row>
auto collect_rows(Statement& statement, Row row) {
  std::vector<decltype(row(statement))> rows;
  while (statement.step()) rows.push_back(row(statement));
  return rows;
}

// Runs the one statement `sql` for every item, binding it with
// `bind(statement, item)`, inside one transaction: the first failure rolls the
// whole batch back and throws.
template <typename Items, typename Bind>
void run_batch(sqlite3* db, std::string_view sql, const Items& items, Bind bind) {
  Transaction transaction(db);
  Statement statement(db, sql);
  for (const auto& item : items) {
    bind(statement, item);
    statement.step();
    statement.reset();
  }
  transaction.commit();
}

}  // namespace fenwa
