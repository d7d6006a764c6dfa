#pragma once
#include <sqlite3.h>

#include <string>

namespace fenwa {

// The batch that creates the six tables and four indexes when missing.
std::string schema_sql();

// Sets the connection's pragmas, creates the tables and indexes that are
// missing (the scrobble outbox's among them) and adds the columns a table from
// an older file lacks. Each step is idempotent. Throws StoreError.
void prepare_schema(sqlite3* db);

}  // namespace fenwa
