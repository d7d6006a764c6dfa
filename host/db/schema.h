#pragma once
#include <sqlite3.h>

namespace fenwa {

// Sets the connection's pragmas, creates the tables and indexes that are
// missing (the scrobble outbox's among them) and runs the one migration. Each step is idempotent. Throws StoreError.
void prepare_schema(sqlite3* db);

}  // namespace fenwa
