// The SQLite back-end. One server process owns its file: the connection runs in exclusive
// locking mode, so a second server (or any other writer) cannot take the file while this one
// runs, and the write-ahead log keeps its index in the process's own memory instead of a shared
// -shm mapping, which a truncated or immutable -shm file could turn into SIGBUS. Being the only
// writer, the store keeps the per-score counts in memory and checks before every write that the
// path still names the file it opened.
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <mutex>

#include "server/score_counts.h"
#include "server/sqlite_db.h"

namespace server {
namespace {

constexpr int kSchemaVersion = 2;
// After a successful write, /health trusts the file to be writable this long before it writes
// again to find out.
constexpr std::int64_t kWriteCheckMs = 1000;

struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator==(const FileId&) const = default;
};

std::optional<FileId> idOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId{st.st_dev, st.st_ino};
}

std::int64_t steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

StoredResult rowOf(sqlite3_stmt* s) {
  return StoredResult{sqlite3_column_int64(s, 0), sqlite3_column_int(s, 1), ColumnText(s, 2), sqlite3_column_int64(s, 3)};
}

void createSchema(SqliteDb& db) {
  db.exec(
      "CREATE TABLE IF NOT EXISTS results("
      " id INTEGER PRIMARY KEY AUTOINCREMENT,"
      " entry TEXT NOT NULL UNIQUE,"
      " score INTEGER NOT NULL,"
      " name TEXT NOT NULL,"
      " at_ms INTEGER NOT NULL,"
      " seq INTEGER NOT NULL)");
  db.exec("CREATE TABLE IF NOT EXISTS score_counts(score INTEGER PRIMARY KEY, n INTEGER NOT NULL)");
}

// Version 1 ordered ties by time and counted rows; version 2 numbers each score's results.
void migrateFrom1(SqliteDb& db) {
  db.exec("ALTER TABLE results ADD COLUMN seq INTEGER NOT NULL DEFAULT 0");
  db.exec(
      "UPDATE results SET seq = x.rn FROM (SELECT id, ROW_NUMBER() OVER (PARTITION BY score ORDER BY at_ms, id) AS rn"
      " FROM results) AS x WHERE x.id = results.id");
  db.exec("DROP INDEX IF EXISTS results_rank");
  db.exec("DELETE FROM score_counts");
  db.exec("INSERT INTO score_counts SELECT score, COUNT(*) FROM results GROUP BY score");
}

class SqliteStore final : public ResultStore {
 public:
  SqliteStore(std::string path, const StoreOptions& o) : path_(std::move(path)), db_(path_, o.deadlineMs) {
    // A server that cannot store results must not look healthy; it says so and does not start.
    if (sqlite3_db_readonly(db_.get(), "main") == 1)
      throw StoreUnavailable("sqlite: " + path_ + " is read-only; the server must be able to write results to it");
    db_.exec("PRAGMA locking_mode=EXCLUSIVE");  // before the first access: no -shm, ever
    try {
      db_.exec("PRAGMA journal_mode=WAL");
    } catch (const StoreUnavailable&) {
      if (db_.lastError() == SQLITE_BUSY || db_.lastError() == SQLITE_LOCKED) throw owned();
      throw;
    }
    db_.exec("PRAGMA synchronous=FULL");  // a result counts as stored only once it is on disk
    migrate();
    loadCounts();
    fileId_ = idOf(path_);
    walId_ = idOf(path_ + "-wal");
    if (!fileId_) throw StoreUnavailable("sqlite: " + path_ + " vanished while it was opened");
  }

  std::vector<AddOutcome> addMany(const std::vector<NewResult>& rs) override {
    std::lock_guard lock(mutex_);
    writable();
    ScoreCounts pending;  // applied to counts_ once the batch is committed
    std::vector<AddOutcome> outs;
    try {
      db_.exec("BEGIN IMMEDIATE");
      for (const auto& r : rs) outs.push_back(addOne(r, pending));
      db_.exec("COMMIT");
    } catch (...) {
      db_.rollback();
      throw;
    }
    pending.forEach([this](std::int32_t score, std::int64_t n) { counts_.add(score, n); });
    if (pending.total() > 0) ++version_;
    if (!walId_) walId_ = idOf(path_ + "-wal");  // the log appears with the first write
    lastWriteMs_ = steadyMs();
    return outs;
  }

  TableSlice page(std::int64_t offset, int limit) override {
    std::lock_guard lock(mutex_);
    TableSlice t;
    t.total = counts_.total();
    const auto start = counts_.locate(offset);
    if (!start || limit <= 0) return t;
    try {
      sqlite3_stmt* s = db_.stmt("SELECT id, score, name, at_ms FROM results WHERE score = ?1 AND seq > ?2 ORDER BY seq LIMIT ?3");
      sqlite3_bind_int(s, 1, start->score);
      sqlite3_bind_int64(s, 2, start->before);
      sqlite3_bind_int(s, 3, limit);
      while (db_.step(s)) t.rows.push_back(rowOf(s));
      if (static_cast<int>(t.rows.size()) < limit) {
        s = db_.stmt("SELECT id, score, name, at_ms FROM results WHERE score < ?1 ORDER BY score DESC, seq LIMIT ?2");
        sqlite3_bind_int(s, 1, start->score);
        sqlite3_bind_int(s, 2, limit - static_cast<int>(t.rows.size()));
        while (db_.step(s)) t.rows.push_back(rowOf(s));
      }
      db_.resetAll();
    } catch (...) {
      db_.resetAll();
      throw;
    }
    return t;
  }

  std::vector<PlacedResult> byName(const std::string& nameUtf8, int limit) override {
    std::lock_guard lock(mutex_);
    std::vector<PlacedResult> out;
    sqlite3_stmt* s =
        db_.stmt("SELECT id, score, name, at_ms, seq FROM results WHERE name = ?1 ORDER BY score DESC, seq LIMIT ?2");
    BindText(s, 1, nameUtf8);
    sqlite3_bind_int(s, 2, limit);
    while (db_.step(s)) {
      StoredResult r = rowOf(s);
      out.push_back(PlacedResult{r, counts_.above(r.score) + sqlite3_column_int64(s, 4)});
    }
    db_.resetAll();
    return out;
  }

  std::optional<StoredResult> removeAt(std::int64_t place) override {
    std::lock_guard lock(mutex_);
    const auto start = place >= 1 ? counts_.locate(place - 1) : std::nullopt;
    if (!start) return std::nullopt;
    sqlite3_stmt* s = db_.stmt("SELECT id, score, name, at_ms, seq FROM results WHERE score = ?1 AND seq = ?2");
    sqlite3_bind_int(s, 1, start->score);
    sqlite3_bind_int64(s, 2, start->before + 1);
    return removeFound(s);
  }

  std::optional<StoredResult> removeEntry(const std::string& entryUtf8) override {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* s = db_.stmt("SELECT id, score, name, at_ms, seq FROM results WHERE entry = ?1");
    BindText(s, 1, entryUtf8);
    return removeFound(s);
  }

  void ping() override {
    std::lock_guard lock(mutex_);
    writable();
    if (steadyMs() - lastWriteMs_ < kWriteCheckMs) return;
    try {
      db_.exec("BEGIN IMMEDIATE");
      db_.exec("UPDATE pv_schema SET version = version");
      db_.exec("COMMIT");
    } catch (...) {
      db_.rollback();
      throw;
    }
    lastWriteMs_ = steadyMs();
  }

  int concurrency() const override { return 1; }
  std::optional<std::uint64_t> version() const override { return version_.load(); }

 private:
  StoreUnavailable owned() const {
    return StoreUnavailable("sqlite: " + path_ +
                            " is in use by another process (one server owns a SQLite file; several servers share "
                            "PostgreSQL)");
  }

  // Writes go only to the file that was opened: a file deleted, moved or replaced under the
  // server would take every later result with it.
  void writable() {
    if (idOf(path_) != fileId_ || (walId_ && idOf(path_ + "-wal") != walId_))
      throw StoreUnavailable("sqlite: " + path_ + " was deleted or replaced while the server used it");
  }

  void migrate() {
    try {
      db_.exec("BEGIN IMMEDIATE");  // in exclusive mode this lock is kept: the file is ours from here on
    } catch (const StoreUnavailable&) {
      if (db_.lastError() == SQLITE_BUSY || db_.lastError() == SQLITE_LOCKED) throw owned();
      throw;
    }
    try {
      db_.exec("CREATE TABLE IF NOT EXISTS pv_schema(version INTEGER NOT NULL)");
      const int version = checkVersion();
      if (version < 1) {
        createSchema(db_);
        db_.exec("INSERT INTO pv_schema(version) VALUES (2)");
      } else if (version == 1) {
        migrateFrom1(db_);
        db_.exec("UPDATE pv_schema SET version = 2");
      }
      db_.exec("CREATE INDEX IF NOT EXISTS results_place ON results(score DESC, seq)");
      db_.exec("CREATE INDEX IF NOT EXISTS results_name ON results(name)");
      db_.exec("COMMIT");
    } catch (...) {
      db_.rollback();
      throw;
    }
  }

  int checkVersion() {
    int version = 0;
    sqlite3_stmt* s = db_.stmt("SELECT MAX(version) FROM pv_schema");
    if (db_.step(s)) version = sqlite3_column_int(s, 0);
    db_.resetAll();
    if (version > kSchemaVersion)
      throw StoreUnavailable("sqlite: the database was made by a newer server (schema " + std::to_string(version) + ")");
    return version;
  }

  void loadCounts() {
    counts_.clear();
    sqlite3_stmt* s = db_.stmt("SELECT score, n FROM score_counts");
    while (db_.step(s)) counts_.add(sqlite3_column_int(s, 0), sqlite3_column_int64(s, 1));
    db_.resetAll();
  }

  AddOutcome addOne(const NewResult& r, ScoreCounts& pending) {
    AddOutcome out;
    sqlite3_stmt* s = db_.stmt("SELECT id, score, name, at_ms, seq FROM results WHERE entry = ?1");
    BindText(s, 1, r.entryUtf8);
    std::int64_t seq = 0;
    if (db_.step(s)) {
      out.result = rowOf(s);
      seq = sqlite3_column_int64(s, 4);
    } else {
      seq = counts_.of(r.score) + pending.of(r.score) + 1;
      s = db_.stmt("INSERT INTO results(entry, score, name, at_ms, seq) VALUES (?1, ?2, ?3, ?4, ?5)");
      BindText(s, 1, r.entryUtf8);
      sqlite3_bind_int(s, 2, r.score);
      BindText(s, 3, r.nameUtf8);
      sqlite3_bind_int64(s, 4, r.atMs);
      sqlite3_bind_int64(s, 5, seq);
      db_.step(s);
      out.result = StoredResult{sqlite3_last_insert_rowid(db_.get()), r.score, r.nameUtf8, r.atMs};
      s = db_.stmt("INSERT INTO score_counts(score, n) VALUES (?1, 1) ON CONFLICT(score) DO UPDATE SET n = n + 1");
      sqlite3_bind_int(s, 1, r.score);
      db_.step(s);
      pending.add(r.score, 1);
      out.added = true;
    }
    db_.resetAll();
    out.place = counts_.above(out.result.score) + pending.above(out.result.score) + seq;
    return out;
  }

  // s is bound and selects (id, score, name, at_ms, seq) of at most one result.
  std::optional<StoredResult> removeFound(sqlite3_stmt* s) {
    writable();
    if (!db_.step(s)) {
      db_.resetAll();
      return std::nullopt;
    }
    const StoredResult r = rowOf(s);
    const std::int64_t seq = sqlite3_column_int64(s, 4);
    db_.resetAll();
    try {
      db_.exec("BEGIN IMMEDIATE");
      s = db_.stmt("DELETE FROM results WHERE id = ?1");
      sqlite3_bind_int64(s, 1, r.id);
      db_.step(s);
      s = db_.stmt("UPDATE results SET seq = seq - 1 WHERE score = ?1 AND seq > ?2");
      sqlite3_bind_int(s, 1, r.score);
      sqlite3_bind_int64(s, 2, seq);
      db_.step(s);
      s = db_.stmt("UPDATE score_counts SET n = n - 1 WHERE score = ?1");
      sqlite3_bind_int(s, 1, r.score);
      db_.step(s);
      db_.exec("DELETE FROM score_counts WHERE n <= 0");
      db_.exec("COMMIT");
    } catch (...) {
      db_.rollback();
      throw;
    }
    counts_.add(r.score, -1);
    ++version_;
    return r;
  }

  std::string path_;
  SqliteDb db_;
  std::mutex mutex_;
  ScoreCounts counts_;
  std::optional<FileId> fileId_, walId_;
  std::int64_t lastWriteMs_ = -kWriteCheckMs;
  std::atomic<std::uint64_t> version_{0};
};

}  // namespace

std::unique_ptr<ResultStore> OpenSqliteStore(const std::string& path, const StoreOptions& o) {
  return std::make_unique<SqliteStore>(path, o);
}

}  // namespace server
