#include "server/sqlite_db.h"

namespace server {

SqliteDb::SqliteDb(const std::string& path, int busyMs) {
  const int rc =
      sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close(db_);
    db_ = nullptr;
    throw StoreUnavailable("sqlite: cannot open " + path + ": " + msg);
  }
  sqlite3_extended_result_codes(db_, 0);
  sqlite3_busy_timeout(db_, busyMs);
}

SqliteDb::~SqliteDb() {
  for (auto& [sql, s] : statements_) sqlite3_finalize(s);
  sqlite3_close(db_);
}

void SqliteDb::exec(const char* sql) {
  char* err = nullptr;
  lastError_ = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
  if (lastError_ != SQLITE_OK) {
    std::string msg = err ? err : sqlite3_errstr(lastError_);
    sqlite3_free(err);
    throw StoreUnavailable("sqlite: " + msg);
  }
}

sqlite3_stmt* SqliteDb::stmt(const char* sql) {
  auto& s = statements_[sql];
  if (!s) {
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) fail();
  } else {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
  return s;
}

bool SqliteDb::step(sqlite3_stmt* s) {
  lastError_ = sqlite3_step(s);
  if (lastError_ == SQLITE_ROW) return true;
  if (lastError_ == SQLITE_DONE) return false;
  fail();
}

void SqliteDb::fail() {
  lastError_ = sqlite3_errcode(db_);
  throw StoreUnavailable(std::string("sqlite: ") + sqlite3_errmsg(db_));
}

void SqliteDb::rollback() noexcept {
  resetAll();
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteDb::resetAll() noexcept {
  for (auto& [sql, s] : statements_) sqlite3_reset(s);
}

void BindText(sqlite3_stmt* s, int i, const std::string& v) {
  sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
}

std::string ColumnText(sqlite3_stmt* s, int i) {
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
  return t ? std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(s, i))) : std::string();
}

}  // namespace server
