// The PostgreSQL back-end, for several server processes sharing one table. The schema (tables
// and the two functions that keep counts and sequences) is set up once per process; each
// connection of the pool only prepares its statements. A store is one statement (one round
// trip, its own transaction), a page is one statement.
//
// Rendered pages may be shown again while the table stands: the table's state is read every
// kVersionPollMs on a connection of its own (the total of the counts and the number of removals
// between them tell every change apart), and this process's own changes count at once. A page
// reflects other servers' stores at most kVersionFreshMs late; when the state could not be read
// for that long, no page is reused.
//
// A database that stops answering (a stopped or hung host that still holds the connection open)
// must not hold a worker: each call runs under a watchdog that shuts the connection's socket
// down at the deadline, so libpq returns at once with a broken connection, which is dropped.
#include <pqxx/pqxx>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

#include "server/pool.h"
#include "server/store.h"

namespace server {
namespace {

constexpr int kSchemaVersion = 3;
constexpr int kVersionPollMs = 50;
constexpr int kVersionFreshMs = 250;
// A statement's own timeout normally ends it first, with a clean error and the connection kept.
constexpr int kWatchdogGraceMs = 250;
// Several server processes may start at once against one database; the first migrates.
constexpr std::int64_t kMigrationLock = 0x50563133;

constexpr const char* kTables =
    "CREATE TABLE IF NOT EXISTS results("
    " id bigserial PRIMARY KEY,"
    " entry text NOT NULL UNIQUE,"
    " score integer NOT NULL,"
    " name text NOT NULL,"
    " at_ms bigint NOT NULL,"
    " seq bigint NOT NULL);"
    "CREATE TABLE IF NOT EXISTS score_counts(score integer PRIMARY KEY, n bigint NOT NULL);"
    // Stores only ever raise the total of the counts; with removals counted too, any change
    // between two readings shows in one of the two.
    "CREATE TABLE IF NOT EXISTS pv_changes(removals bigint NOT NULL);"
    "INSERT INTO pv_changes SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM pv_changes)";

// The next sequence of a score comes from its counter row, whose lock also orders concurrent
// stores of that score; a concurrent store of the very same entry gives its number back.
constexpr const char* kAddFunction = R"(
CREATE OR REPLACE FUNCTION pv_add(p_entry text, p_score integer, p_name text, p_at bigint,
  OUT r_id bigint, OUT r_score integer, OUT r_name text, OUT r_at bigint, OUT r_added boolean, OUT r_place bigint)
LANGUAGE plpgsql AS $$
DECLARE v_seq bigint;
BEGIN
  SELECT id, score, name, at_ms, seq INTO r_id, r_score, r_name, r_at, v_seq FROM results WHERE entry = p_entry;
  r_added := NOT FOUND;
  IF r_added THEN
    INSERT INTO score_counts AS c(score, n) VALUES (p_score, 1)
      ON CONFLICT (score) DO UPDATE SET n = c.n + 1 RETURNING c.n INTO v_seq;
    INSERT INTO results(entry, score, name, at_ms, seq) VALUES (p_entry, p_score, p_name, p_at, v_seq)
      ON CONFLICT (entry) DO NOTHING RETURNING id INTO r_id;
    IF r_id IS NULL THEN
      UPDATE score_counts SET n = n - 1 WHERE score = p_score;
      SELECT id, score, name, at_ms, seq INTO r_id, r_score, r_name, r_at, v_seq FROM results WHERE entry = p_entry;
      r_added := false;
    ELSE
      r_score := p_score; r_name := p_name; r_at := p_at;
    END IF;
  END IF;
  SELECT COALESCE(SUM(n), 0) + v_seq INTO r_place FROM score_counts WHERE score > r_score;
END $$)";

constexpr const char* kRemoveFunction = R"(
CREATE OR REPLACE FUNCTION pv_remove(p_id bigint, OUT r_id bigint, OUT r_score integer, OUT r_name text, OUT r_at bigint)
LANGUAGE plpgsql AS $$
DECLARE v_seq bigint;
BEGIN
  UPDATE score_counts SET n = n - 1 WHERE score = (SELECT score FROM results WHERE id = p_id);
  DELETE FROM results WHERE id = p_id RETURNING id, score, name, at_ms, seq INTO r_id, r_score, r_name, r_at, v_seq;
  IF FOUND THEN
    UPDATE results SET seq = seq - 1 WHERE score = r_score AND seq > v_seq;
    DELETE FROM score_counts WHERE score = r_score AND n <= 0;
    UPDATE pv_changes SET removals = removals + 1;
  END IF;
END $$)";

// The page's first score and offset come from the running sum of the counts; the rows are read
// by key from there, each query with plain values so that it keeps to the index. A stable
// function reads all of it in one snapshot. Always at least one row: the total, and the page's
// rows when there are any.
constexpr const char* kPageFunction = R"(
CREATE OR REPLACE FUNCTION pv_page(p_offset bigint, p_limit integer)
RETURNS TABLE(r_total bigint, r_id bigint, r_score integer, r_name text, r_at bigint)
LANGUAGE plpgsql STABLE AS $$
DECLARE v_total bigint; v_score integer; v_before bigint; v_got bigint;
BEGIN
  SELECT COALESCE(SUM(n), 0) INTO v_total FROM score_counts;
  SELECT c.score, p_offset - c.above INTO v_score, v_before
    FROM (SELECT score, n, SUM(n) OVER (ORDER BY score DESC) - n AS above FROM score_counts) c
    WHERE c.above <= p_offset AND c.above + c.n > p_offset;
  IF v_score IS NULL OR p_limit <= 0 THEN
    RETURN QUERY SELECT v_total, NULL::bigint, NULL::integer, NULL::text, NULL::bigint;
    RETURN;
  END IF;
  RETURN QUERY SELECT v_total, r.id, r.score, r.name, r.at_ms FROM results r
    WHERE r.score = v_score AND r.seq > v_before ORDER BY r.score DESC, r.seq LIMIT p_limit;
  GET DIAGNOSTICS v_got = ROW_COUNT;
  IF v_got < p_limit THEN
    RETURN QUERY SELECT v_total, r.id, r.score, r.name, r.at_ms FROM results r
      WHERE r.score < v_score ORDER BY r.score DESC, r.seq LIMIT p_limit - v_got;
  END IF;
END $$)";

void migrate(pqxx::connection& c) {
  pqxx::work w(c);
  w.exec("SET LOCAL client_min_messages = warning");
  w.exec("SELECT pg_advisory_xact_lock(" + std::to_string(kMigrationLock) + ")");
  w.exec("CREATE TABLE IF NOT EXISTS pv_schema(version integer NOT NULL)");
  const auto v = w.exec("SELECT COALESCE(MAX(version), 0) FROM pv_schema")[0][0].as<int>();
  if (v > kSchemaVersion)
    throw StoreUnavailable("postgresql: the database was made by a newer server (schema " + std::to_string(v) + ")");
  if (v == 1) {  // ties were ordered by time and places counted from rows
    w.exec("ALTER TABLE results ADD COLUMN IF NOT EXISTS seq bigint");
    w.exec("UPDATE results r SET seq = x.rn FROM (SELECT id, row_number() OVER (PARTITION BY score ORDER BY at_ms, id)"
           " AS rn FROM results) x WHERE x.id = r.id");
    w.exec("ALTER TABLE results ALTER COLUMN seq SET NOT NULL");
    w.exec("DROP INDEX IF EXISTS results_rank");
    w.exec("DELETE FROM score_counts");
    w.exec("INSERT INTO score_counts SELECT score, COUNT(*) FROM results GROUP BY score");
  }
  if (v < kSchemaVersion) {
    w.exec(kTables);
    // The name and time ride in the index, so that a page is read from the index alone.
    w.exec("CREATE INDEX IF NOT EXISTS results_place ON results(score DESC, seq) INCLUDE (id, name, at_ms)");
    w.exec("CREATE INDEX IF NOT EXISTS results_name ON results(name)");
    w.exec(kAddFunction);
    w.exec(kRemoveFunction);
    w.exec(kPageFunction);
    w.exec("DELETE FROM pv_schema");
    w.exec("INSERT INTO pv_schema(version) VALUES (" + std::to_string(kSchemaVersion) + ")");
  }
  w.commit();
}

// The operator's address, with a connection deadline, keep-alive probes and a limit on how
// long sent data may go unacknowledged (a database host that vanished from the network).
std::string withTimeouts(const std::string& uri, int deadlineMs) {
  const int seconds = std::max(2, (deadlineMs + 999) / 1000);  // libpq's least useful value
  return uri + (uri.find('?') == std::string::npos ? "?" : "&") + "connect_timeout=" + std::to_string(seconds) +
         "&keepalives_idle=5&keepalives_interval=2&keepalives_count=3&tcp_user_timeout=" +
         std::to_string(std::max(1000, deadlineMs));
}

// Shuts down the socket of a call that overran its deadline. Only the socket is shut, never
// closed: the descriptor stays the connection's until the connection is destroyed, which happens
// only after its call has left the watch.
class Watchdog {
 public:
  using Clock = std::chrono::steady_clock;
  struct Watched {
    int fd;
    Clock::time_point deadline;
  };
  class Scope {
   public:
    Scope(Watchdog& w, int fd, Clock::duration limit) : w_(w) {
      std::lock_guard lock(w_.mutex_);
      it_ = w_.watched_.insert(w_.watched_.end(), Watched{fd, Clock::now() + limit});
    }
    ~Scope() {
      std::lock_guard lock(w_.mutex_);
      w_.watched_.erase(it_);
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Watchdog& w_;
    std::list<Watched>::iterator it_;
  };

  Watchdog() : thread_([this] { watch(); }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

 private:
  friend class Scope;

  void watch() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
      wake_.wait_for(lock, std::chrono::milliseconds(20));
      const auto now = Clock::now();
      for (auto& w : watched_)
        if (w.fd >= 0 && w.deadline <= now) {
          ::shutdown(w.fd, SHUT_RDWR);
          w.fd = -1;
        }
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::list<Watched> watched_;
  bool stop_ = false;
  std::thread thread_;
};

class PgConn {
 public:
  PgConn(const std::string& uri, int deadlineMs, Watchdog& watchdog) : c_(uri) {
    Watchdog::Scope watched(watchdog, c_.sock(), std::chrono::milliseconds(deadlineMs + kWatchdogGraceMs));
    pqxx::nontransaction(c_).exec("SET statement_timeout = " + std::to_string(deadlineMs) +
                                  "; SET lock_timeout = " + std::to_string(deadlineMs));
    c_.prepare("add", "SELECT r_id, r_score, r_name, r_at, r_added, r_place FROM pv_add($1, $2, $3, $4)");
    c_.prepare("page", "SELECT r_total, r_id, r_score, r_name, r_at FROM pv_page($1, $2)");
    c_.prepare("by_name",
               "SELECT r.id, r.score, r.name, r.at_ms, r.seq + (SELECT COALESCE(SUM(n), 0) FROM score_counts c"
               " WHERE c.score > r.score) FROM results r WHERE r.name = $1 ORDER BY r.score DESC, r.seq LIMIT $2");
    c_.prepare("find", "SELECT id FROM results WHERE entry = $1");
    c_.prepare("remove", "SELECT r_id, r_score, r_name, r_at FROM pv_remove($1)");
    c_.prepare("ping", "UPDATE pv_schema SET version = version");
    c_.prepare("state", "SELECT (SELECT COALESCE(SUM(n), 0) FROM score_counts), (SELECT removals FROM pv_changes)");
  }
  pqxx::connection& get() { return c_; }
  void idle() {}

 private:
  pqxx::connection c_;
};

StoredResult rowOf(const pqxx::row& row) {
  return StoredResult{row[0].as<std::int64_t>(), row[1].as<std::int32_t>(), row[2].as<std::string>(),
                      row[3].as<std::int64_t>()};
}

AddOutcome outcomeOf(const pqxx::row& row) {
  return AddOutcome{rowOf(row), row[4].as<bool>(), row[5].as<std::int64_t>()};
}

// Every failure of the database (gone, full, refusing, too slow, a commit in doubt) is a 503 for
// the caller; the failed connection is dropped by the pool.
template <class Fn>
auto guarded(Fn&& fn) {
  try {
    return fn();
  } catch (const pqxx::failure& e) {
    throw StoreUnavailable(std::string("postgresql: ") + e.what());
  } catch (const pqxx::conversion_error& e) {
    throw StoreUnavailable(std::string("postgresql: ") + e.what());
  }
}

class PgStore final : public ResultStore {
  // Every call on a pooled connection runs under the watchdog.
  template <class Fn>
  auto withConn(Fn&& fn) {
    return pool_.with([&](PgConn& c) {
      Watchdog::Scope watched(watchdog_, c.get().sock(), std::chrono::milliseconds(deadlineMs_ + kWatchdogGraceMs));
      return fn(c);
    });
  }

 public:
  PgStore(const std::string& uri, const StoreOptions& o)
      : uri_(withTimeouts(uri, o.deadlineMs)),
        connections_(std::max(1, o.connections)),
        deadlineMs_(o.deadlineMs),
        pool_([this] { return guarded([&] { return std::make_unique<PgConn>(uri_, deadlineMs_, watchdog_); }); }) {
    guarded([&] {
      pqxx::connection c(uri_);
      migrate(c);
      return 0;
    });
    ping();
    readState();
    poller_ = std::thread([this] { pollState(); });
  }

  ~PgStore() override {
    {
      std::lock_guard lock(pollMutex_);
      pollStop_ = true;
    }
    pollWake_.notify_all();
    poller_.join();
  }

  std::vector<AddOutcome> addMany(const std::vector<NewResult>& rs) override {
    auto outs = addAll(rs);
    if (std::any_of(outs.begin(), outs.end(), [](const AddOutcome& o) { return o.added; })) changed();
    return outs;
  }

  std::vector<AddOutcome> addAll(const std::vector<NewResult>& rs) {
    return guarded([&] {
      return withConn([&](PgConn& c) {
        std::vector<AddOutcome> outs;
        if (rs.size() == 1) {  // the usual case: one statement, committed on its own
          pqxx::nontransaction w(c.get());
          const NewResult& r = rs[0];
          outs.push_back(outcomeOf(w.exec_prepared1("add", r.entryUtf8, r.score, r.nameUtf8, r.atMs)));
          return outs;
        }
        pqxx::work w(c.get());
        for (const auto& r : rs) outs.push_back(outcomeOf(w.exec_prepared1("add", r.entryUtf8, r.score, r.nameUtf8, r.atMs)));
        w.commit();
        return outs;
      });
    });
  }

  TableSlice page(std::int64_t offset, int limit) override {
    return guarded([&] {
      return withConn([&](PgConn& c) {
        pqxx::nontransaction w(c.get());
        TableSlice t;
        for (const auto& row : w.exec_prepared("page", offset, std::max(0, limit))) {
          t.total = row[0].as<std::int64_t>();
          if (!row[1].is_null() && limit > 0)
            t.rows.push_back(StoredResult{row[1].as<std::int64_t>(), row[2].as<std::int32_t>(), row[3].as<std::string>(),
                                          row[4].as<std::int64_t>()});
        }
        return t;
      });
    });
  }

  std::vector<PlacedResult> byName(const std::string& nameUtf8, int limit) override {
    return guarded([&] {
      return withConn([&](PgConn& c) {
        pqxx::nontransaction w(c.get());
        std::vector<PlacedResult> out;
        for (const auto& row : w.exec_prepared("by_name", nameUtf8, limit))
          out.push_back(PlacedResult{rowOf(row), row[4].as<std::int64_t>()});
        return out;
      });
    });
  }

  std::optional<StoredResult> removeAt(std::int64_t place) override {
    if (place < 1) return std::nullopt;
    const TableSlice t = page(place - 1, 1);
    if (t.rows.empty()) return std::nullopt;
    return removeId(t.rows[0].id);
  }

  std::optional<StoredResult> removeEntry(const std::string& entryUtf8) override {
    const auto id = guarded([&] {
      return withConn([&](PgConn& c) {
        pqxx::nontransaction w(c.get());
        auto r = w.exec_prepared("find", entryUtf8);
        return r.empty() ? std::optional<std::int64_t>() : r[0][0].as<std::int64_t>();
      });
    });
    if (!id) return std::nullopt;
    return removeId(*id);
  }

  void ping() override {
    guarded([&] {
      return withConn([&](PgConn& c) {
        pqxx::nontransaction w(c.get());
        w.exec_prepared("ping");  // a write: a read-only or full database is not healthy
        return 0;
      });
    });
  }

  int concurrency() const override { return connections_; }

  std::optional<std::uint64_t> version() const override {
    if (steadyMs() > freshUntilMs_.load()) return std::nullopt;
    return epoch_.load();
  }

 private:
  static std::int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Watchdog::Clock::now().time_since_epoch()).count();
  }


  void changed() { ++epoch_; }

  // One reading of the table's state; false when the database did not give it.
  bool readState() {
    const std::int64_t started = steadyMs();
    try {
      if (!stateConn_) stateConn_ = std::make_unique<PgConn>(uri_, deadlineMs_, watchdog_);
      Watchdog::Scope watched(watchdog_, stateConn_->get().sock(),
                              std::chrono::milliseconds(deadlineMs_ + kWatchdogGraceMs));
      pqxx::nontransaction w(stateConn_->get());
      const auto row = w.exec_prepared1("state");
      const std::pair<std::int64_t, std::int64_t> now{row[0].as<std::int64_t>(), row[1].as<std::int64_t>()};
      if (lastState_ && *lastState_ != now) changed();
      lastState_ = now;
      // Whatever was committed before this reading started is in it.
      freshUntilMs_ = started + kVersionFreshMs;
      return true;
    } catch (const std::exception&) {
      stateConn_.reset();  // pages wait for the database like everything else; tried again soon
      return false;
    }
  }

  void pollState() {
    std::unique_lock lock(pollMutex_);
    while (!pollWake_.wait_for(lock, std::chrono::milliseconds(kVersionPollMs), [this] { return pollStop_; })) {
      lock.unlock();
      readState();
      lock.lock();
    }
  }

  std::optional<StoredResult> removeId(std::int64_t id) {
    return guarded([&] {
      return withConn([&](PgConn& c) {
        pqxx::nontransaction w(c.get());
        const auto row = w.exec_prepared1("remove", id);
        if (row[0].is_null()) return std::optional<StoredResult>();
        changed();
        return std::optional<StoredResult>(rowOf(row));
      });
    });
  }

  std::string uri_;
  int connections_;
  int deadlineMs_;
  Watchdog watchdog_;
  ConnectionPool<PgConn> pool_;
  std::atomic<std::uint64_t> epoch_{0};
  std::atomic<std::int64_t> freshUntilMs_{0};
  std::unique_ptr<PgConn> stateConn_;  // the poller's own
  std::optional<std::pair<std::int64_t, std::int64_t>> lastState_;
  std::mutex pollMutex_;
  std::condition_variable pollWake_;
  bool pollStop_ = false;
  std::thread poller_;
};

}  // namespace

std::unique_ptr<ResultStore> OpenPostgresStore(const std::string& uri, const StoreOptions& o) {
  return std::make_unique<PgStore>(uri, o);
}

std::unique_ptr<ResultStore> OpenStore(const std::string& database, const StoreOptions& o) {
  if (database.rfind("sqlite:", 0) == 0) {
    std::string path = database.substr(7);
    if (path.empty()) throw std::invalid_argument("sqlite: needs a file path, as in sqlite:/var/lib/pv/results.db");
    return OpenSqliteStore(path, o);
  }
  if (database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0)
    return OpenPostgresStore(database, o);
  throw std::invalid_argument("unknown database; use sqlite:PATH or postgresql://...");
}

}  // namespace server
