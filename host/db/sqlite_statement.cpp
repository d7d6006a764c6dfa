/*
 * Wraps SQLite's C calls so that failures become StoreError and statements and transactions end
 * with their scope. A Statement is prepared, bound, stepped until it returns false, and may be
 * reset for another round; columns are readable only after a step that returned true. A
 * Transaction rolls back on destruction unless commit succeeded.
 */
#include "host/db/sqlite_statement.h"

namespace fenwa {
namespace {

const char* storage_class_name(int type) {
  switch (type) {
    case SQLITE_NULL: return "Null";
    case SQLITE_INTEGER: return "Integer";
    case SQLITE_FLOAT: return "Real";
    case SQLITE_TEXT: return "Text";
    default: return "Blob";
  }
}

}  // namespace

// The text describes the connection's latest call, so this must run before any other call on it.
void throw_store_error(sqlite3* db) { throw StoreError(sqlite3_errmsg(db)); }

void execute_batch(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    // The message is SQLite's allocation: it is copied, then freed, before the throw.
    std::string text = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    throw StoreError(text);
  }
}

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  // The length is passed, so `sql` needs no terminating zero. Only the first statement in the text
  // is compiled.
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr) != SQLITE_OK) {
    throw_store_error(db);
  }
}

Statement::~Statement() { sqlite3_finalize(statement_); }

void Statement::bind(int index, std::string_view text) {
  // SQLITE_STATIC makes SQLite keep the pointer and not copy. The caller's text must stay alive
  // and unchanged until the statement is reset and cleared, bound again or destroyed.
  if (sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8) != SQLITE_OK) {
    throw_store_error(db_);
  }
}

void Statement::bind(int index, std::int64_t number) {
  if (sqlite3_bind_int64(statement_, index, number) != SQLITE_OK) throw_store_error(db_);
}

void Statement::bind(int index, const std::optional<std::string>& text) {
  if (text) {
    // The text inside the optional is borrowed under the same rule, so a temporary must not be
    // passed.
    bind(index, std::string_view(*text));
  } else if (sqlite3_bind_null(statement_, index) != SQLITE_OK) {
    throw_store_error(db_);
  }
}

void Statement::bind(int index, std::optional<std::int64_t> number) {
  if (number) {
    bind(index, *number);
  } else if (sqlite3_bind_null(statement_, index) != SQLITE_OK) {
    throw_store_error(db_);
  }
}

bool Statement::step() {
  switch (sqlite3_step(statement_)) {
    case SQLITE_ROW: return true;
    case SQLITE_DONE: return false;
    // Anything else, a busy database or a broken constraint included, throws.
    default: throw_store_error(db_);
  }
}

void Statement::reset() {
  // The result repeats an error step() has already thrown, so it is ignored. Resetting keeps the
  // bindings; clearing them makes a parameter not bound again NULL.
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

std::string Statement::text(int column) const {
  // The type is tested before the read, because SQLite would otherwise convert a number to text
  // silently.
  if (sqlite3_column_type(statement_, column) != SQLITE_TEXT) throw_conversion_error(column);
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  // Taking the length from SQLite keeps zero bytes inside the text.
  return std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
}

std::optional<std::string> Statement::optional_text(int column) const {
  if (sqlite3_column_type(statement_, column) == SQLITE_NULL) return std::nullopt;
  return text(column);
}

std::int64_t Statement::integer(int column) const {
  // Without this test, text such as "abc" would read as 0.
  if (sqlite3_column_type(statement_, column) != SQLITE_INTEGER) throw_conversion_error(column);
  return sqlite3_column_int64(statement_, column);
}

std::optional<std::int64_t> Statement::optional_integer(int column) const {
  if (sqlite3_column_type(statement_, column) == SQLITE_NULL) return std::nullopt;
  return integer(column);
}

void Statement::throw_conversion_error(int column) const {
  const char* name = sqlite3_column_name(statement_, column);
  // A null in column 3 of get_history would give "Invalid column type Null at index: 3, name:
  // artist_name".
  throw StoreError(std::string("Invalid column type ") + storage_class_name(sqlite3_column_type(statement_, column)) +
                   " at index: " + std::to_string(column) + ", name: " + (name ? name : ""));
}

// DEFERRED takes no lock until the first read or write. If BEGIN throws, the destructor does not
// run, so no rollback is sent.
Transaction::Transaction(sqlite3* db) : db_(db) { execute_batch(db, "BEGIN DEFERRED"); }

Transaction::~Transaction() {
  // The result is dropped, since a destructor must not throw.
  if (open_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
  execute_batch(db_, "COMMIT");
  // Reached only if COMMIT succeeded; after a failed one the destructor still rolls back.
  open_ = false;
}

}  // namespace fenwa
