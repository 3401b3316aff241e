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
// Statements go through libpq itself rather than libpqxx: a database that stops answering (a
// stopped or hung host that still holds the connection open) must not hold a worker past the
// deadline, and a connection that breaks under a statement must not leak its result (libpqxx
// 6.4 loses the error result when the connection is gone).
#include <libpq-fe.h>
#include <poll.h>

#include <cerrno>
#include <charconv>
#include <pqxx/pqxx>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "server/pool.h"
#include "server/store.h"

namespace server {
namespace {

constexpr int kSchemaVersion = 3;
constexpr int kVersionPollMs = 50;
constexpr int kVersionFreshMs = 250;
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

using ResultPtr = std::unique_ptr<PGresult, decltype(&PQclear)>;

// The rows of one statement, as text.
class Rows {
 public:
  explicit Rows(ResultPtr r) : r_(std::move(r)) {}
  int size() const { return PQntuples(r_.get()); }
  bool null(int row, int col) const { return PQgetisnull(r_.get(), row, col) != 0; }
  std::string text(int row, int col) const {
    return std::string(PQgetvalue(r_.get(), row, col), static_cast<std::size_t>(PQgetlength(r_.get(), row, col)));
  }
  bool flag(int row, int col) const { return text(row, col) == "t"; }
  std::int64_t number(int row, int col) const {
    const char* v = PQgetvalue(r_.get(), row, col);
    const char* end = v + PQgetlength(r_.get(), row, col);
    std::int64_t n = 0;
    const auto [p, ec] = std::from_chars(v, end, n);
    if (ec != std::errc() || p != end || v == end) throw StoreUnavailable("postgresql: not a number in column " + std::to_string(col));
    return n;
  }
  std::int32_t number32(int row, int col) const { return static_cast<std::int32_t>(number(row, col)); }

 private:
  ResultPtr r_;
};

// One connection, driven through libpq's non-blocking interface: every statement waits for its
// answer no longer than the deadline, so a stopped or hung database costs a worker the
// deadline and no more. Any failure throws, and the pool then drops the connection (which also
// ends any transaction left open on it).
class PgConn {
 public:
  // abandon: checked while waiting; set, the wait gives up (the poller of a store being closed).
  PgConn(const std::string& uri, int deadlineMs, const std::atomic<bool>* abandon = nullptr)
      : conn_(PQconnectStart(uri.c_str()), &PQfinish), c_(conn_.get()), deadline_(deadlineMs + kGraceMs),
        abandon_(abandon) {
    if (!c_) throw StoreUnavailable("postgresql: out of memory");
    // Connecting keeps to the deadline too: a stopped server accepts the connection and then
    // says nothing.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline_);
    PostgresPollingStatusType state = PQstatus(c_) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
    while (state != PGRES_POLLING_OK) {
      if (state == PGRES_POLLING_FAILED) fail("connection");
      wait(state == PGRES_POLLING_READING ? POLLIN : POLLOUT, until, "connection");
      state = PQconnectPoll(c_);
    }
    if (PQsetnonblocking(c_, 1) != 0) fail("connection");
    exec("SET statement_timeout = " + std::to_string(deadlineMs) + "; SET lock_timeout = " + std::to_string(deadlineMs));
    prepare("add", "SELECT r_id, r_score, r_name, r_at, r_added, r_place FROM pv_add($1, $2, $3, $4)");
    prepare("page", "SELECT r_total, r_id, r_score, r_name, r_at FROM pv_page($1, $2)");
    prepare("by_name",
            "SELECT r.id, r.score, r.name, r.at_ms, r.seq + (SELECT COALESCE(SUM(n), 0) FROM score_counts c"
            " WHERE c.score > r.score) FROM results r WHERE r.name = $1 ORDER BY r.score DESC, r.seq LIMIT $2");
    prepare("find", "SELECT id FROM results WHERE entry = $1");
    prepare("remove", "SELECT r_id, r_score, r_name, r_at FROM pv_remove($1)");
    prepare("ping", "UPDATE pv_schema SET version = version");
    prepare("state", "SELECT (SELECT COALESCE(SUM(n), 0) FROM score_counts), (SELECT removals FROM pv_changes)");
  }

  Rows exec(const char* statement, const std::vector<std::string>& params = {}) {
    std::vector<const char*> values;
    for (const auto& v : params) values.push_back(v.c_str());
    return run(statement, PQsendQueryPrepared(c_, statement, static_cast<int>(values.size()), values.data(), nullptr,
                                              nullptr, 0));
  }
  Rows exec(const std::string& sql) { return run(sql.c_str(), PQsendQuery(c_, sql.c_str())); }
  void idle() {}

 private:
  // A statement's own timeout normally ends it first, with a clean error.
  static constexpr int kGraceMs = 250;

  [[noreturn]] void fail(const std::string& what) {
    std::string why = PQerrorMessage(c_);
    while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
    throw StoreUnavailable("postgresql: " + what + ": " + why);
  }

  void prepare(const char* name, const char* sql) { run(name, PQsendPrepare(c_, name, sql, 0, nullptr)); }

  // Waits for the socket until the statement's deadline; throws when it passes.
  void wait(short events, std::chrono::steady_clock::time_point until, const char* what) {
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) throw StoreUnavailable(std::string("postgresql: ") + what + ": the database did not answer in time");
      if (abandon_ && abandon_->load()) throw StoreUnavailable(std::string("postgresql: ") + what + ": closing");
      pollfd p{PQsocket(c_), events, 0};
      const int n = ::poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left.count(), abandon_ ? 50 : left.count())));
      if (n > 0) return;
      if (n < 0 && errno != EINTR) fail(what);
    }
  }

  Rows run(const std::string& what, int sent) {
    if (!sent) fail(what);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline_);
    for (;;) {  // the statement may not fit in the socket's buffer at once
      const int f = PQflush(c_);
      if (f == 0) break;
      if (f < 0) fail(what);
      wait(POLLOUT | POLLIN, until, what.c_str());
      if (!PQconsumeInput(c_)) fail(what);
    }
    ResultPtr last(nullptr, &PQclear);
    std::string error;
    for (;;) {
      while (PQisBusy(c_)) {
        wait(POLLIN, until, what.c_str());
        if (!PQconsumeInput(c_)) fail(what);
      }
      ResultPtr r(PQgetResult(c_), &PQclear);
      if (!r) break;
      const auto status = PQresultStatus(r.get());
      if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && error.empty()) {
        error = PQresultErrorMessage(r.get());
        while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
        if (error.empty()) error = PQresStatus(status);
      }
      last = std::move(r);
    }
    if (!error.empty()) throw StoreUnavailable("postgresql: " + what + ": " + error);
    if (!last) fail(what);
    return Rows(std::move(last));
  }

  std::unique_ptr<PGconn, decltype(&PQfinish)> conn_;  // also closed when the set-up fails
  PGconn* c_;
  int deadline_;
  const std::atomic<bool>* abandon_;
};

StoredResult rowOf(const Rows& r, int i, int first = 0) {
  return StoredResult{r.number(i, first), r.number32(i, first + 1), r.text(i, first + 2), r.number(i, first + 3)};
}

class PgStore final : public ResultStore {
 public:
  PgStore(const std::string& uri, const StoreOptions& o)
      : uri_(withTimeouts(uri, o.deadlineMs)),
        connections_(std::max(1, o.connections)),
        deadlineMs_(o.deadlineMs),
        pool_([this] { return std::make_unique<PgConn>(uri_, deadlineMs_); }) {
    try {
      pqxx::connection c(uri_);
      migrate(c);
    } catch (const pqxx::failure& e) {
      throw StoreUnavailable(std::string("postgresql: ") + e.what());
    }
    ping();
    readState();
    poller_ = std::thread([this] { pollState(); });
  }

  ~PgStore() override {
    closing_ = true;
    {
      std::lock_guard lock(pollMutex_);
      pollStop_ = true;
    }
    pollWake_.notify_all();
    poller_.join();
  }

  std::vector<AddOutcome> addMany(const std::vector<NewResult>& rs) override {
    auto outs = pool_.with([&](PgConn& c) {
      std::vector<AddOutcome> found;
      const bool several = rs.size() > 1;  // usually one statement, committed on its own
      if (several) c.exec(std::string("BEGIN"));
      for (const auto& r : rs) {
        const Rows row = c.exec("add", {r.entryUtf8, std::to_string(r.score), r.nameUtf8, std::to_string(r.atMs)});
        if (row.size() != 1) throw StoreUnavailable("postgresql: no outcome of a store");
        found.push_back(AddOutcome{rowOf(row, 0), row.flag(0, 4), row.number(0, 5)});
      }
      if (several) c.exec(std::string("COMMIT"));
      return found;
    });
    if (std::any_of(outs.begin(), outs.end(), [](const AddOutcome& o) { return o.added; })) changed();
    return outs;
  }

  TableSlice page(std::int64_t offset, int limit) override {
    return pool_.with([&](PgConn& c) {
      const Rows rows = c.exec("page", {std::to_string(offset), std::to_string(std::max(0, limit))});
      TableSlice t;
      for (int i = 0; i < rows.size(); ++i) {
        t.total = rows.number(i, 0);
        if (!rows.null(i, 1) && limit > 0) t.rows.push_back(rowOf(rows, i, 1));
      }
      return t;
    });
  }

  std::vector<PlacedResult> byName(const std::string& nameUtf8, int limit) override {
    return pool_.with([&](PgConn& c) {
      const Rows rows = c.exec("by_name", {nameUtf8, std::to_string(limit)});
      std::vector<PlacedResult> out;
      for (int i = 0; i < rows.size(); ++i) out.push_back(PlacedResult{rowOf(rows, i), rows.number(i, 4)});
      return out;
    });
  }

  std::optional<StoredResult> removeAt(std::int64_t place) override {
    if (place < 1) return std::nullopt;
    const TableSlice t = page(place - 1, 1);
    if (t.rows.empty()) return std::nullopt;
    return removeId(t.rows[0].id);
  }

  std::optional<StoredResult> removeEntry(const std::string& entryUtf8) override {
    const auto id = pool_.with([&](PgConn& c) {
      const Rows rows = c.exec("find", {entryUtf8});
      return rows.size() == 0 ? std::optional<std::int64_t>() : rows.number(0, 0);
    });
    if (!id) return std::nullopt;
    return removeId(*id);
  }

  void ping() override {
    pool_.with([&](PgConn& c) {
      c.exec("ping");  // a write: a read-only or full database is not healthy
      return 0;
    });
  }

  int concurrency() const override { return connections_; }

  std::optional<std::uint64_t> version() const override {
    if (steadyMs() > freshUntilMs_.load()) return std::nullopt;
    return epoch_.load();
  }

 private:
  static std::int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

  void changed() { ++epoch_; }

  // One reading of the table's state; false when the database did not give it.
  bool readState() {
    const std::int64_t started = steadyMs();
    try {
      if (!stateConn_) stateConn_ = std::make_unique<PgConn>(uri_, deadlineMs_, &closing_);
      const Rows row = stateConn_->exec("state");
      if (row.size() != 1) throw StoreUnavailable("postgresql: no state of the table");
      const std::pair<std::int64_t, std::int64_t> now{row.number(0, 0), row.number(0, 1)};
      if (lastState_ && *lastState_ != now) changed();
      lastState_ = now;
      // Whatever was committed before this reading started is in it.
      freshUntilMs_ = started + kVersionFreshMs;
      return true;
    } catch (const StoreUnavailable&) {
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
    return pool_.with([&](PgConn& c) {
      const Rows row = c.exec("remove", {std::to_string(id)});
      if (row.size() != 1 || row.null(0, 0)) return std::optional<StoredResult>();
      changed();
      return std::optional<StoredResult>(rowOf(row, 0));
    });
  }

  std::string uri_;
  int connections_;
  int deadlineMs_;
  ConnectionPool<PgConn> pool_;
  std::atomic<std::uint64_t> epoch_{0};
  std::atomic<std::int64_t> freshUntilMs_{0};
  std::unique_ptr<PgConn> stateConn_;  // the poller's own
  std::optional<std::pair<std::int64_t, std::int64_t>> lastState_;
  std::mutex pollMutex_;
  std::condition_variable pollWake_;
  bool pollStop_ = false;
  std::atomic<bool> closing_{false};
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
