// A thin owner of one SQLite connection and its prepared statements. Every statement that takes
// outside values is prepared with placeholders and bound; nothing from a request is ever pasted
// into SQL. Every failure becomes StoreUnavailable.
#pragma once

#include <sqlite3.h>

#include <map>
#include <string>

#include "server/store.h"

namespace server {

class SqliteDb {
 public:
  SqliteDb(const std::string& path, int busyMs);
  ~SqliteDb();
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;

  void exec(const char* sql);
  // A cached prepared statement, reset and with its bindings cleared.
  sqlite3_stmt* stmt(const char* sql);
  bool step(sqlite3_stmt* s);  // true: a row
  [[noreturn]] void fail();
  void rollback() noexcept;
  void resetAll() noexcept;  // a statement left on a row keeps a read transaction open
  sqlite3* get() { return db_; }
  int lastError() const { return lastError_; }

 private:
  sqlite3* db_ = nullptr;
  std::map<const char*, sqlite3_stmt*> statements_;
  int lastError_ = SQLITE_OK;
};

void BindText(sqlite3_stmt* s, int i, const std::string& v);
std::string ColumnText(sqlite3_stmt* s, int i);

}  // namespace server
