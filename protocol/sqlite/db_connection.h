#pragma once

#include "foundation/sync/slim_lock.h"

struct sqlite3;

namespace quorvanta {

// A database that its owner has opened and will close. SqliteServices never takes the lock: threads
// that share the connection hold it around whatever they do with it.
struct SqliteServices_DbConnection {
  sqlite3* handle = nullptr;
  SlimLock lock;
};

}  // namespace quorvanta
