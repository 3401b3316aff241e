// Faults of the database under a running server: slow, hung, locked, full queue, a SQLite file
// deleted, moved or replaced, a hostile -shm file, a read-only file, a stopped PostgreSQL, and
// a cold pool. Each must cost a quick 503 (or a refusal to start), never a lost result or a
// hung server. Deadlines are shortened; a deadline counts as kept within 10 times it.
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <pqxx/pqxx>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "server_fixture.h"

using namespace server;
using namespace std::chrono_literals;
using servertest::Answer;
using servertest::Has;
using servertest::ParseAnswer;
using servertest::RawConnection;
using servertest::StoreTarget;
using servertest::UsingPostgres;

namespace {

constexpr auto kDeadline = 300ms;
constexpr auto kGenerous = 10;

class FaultTest : public servertest::ServerTest {
 protected:
  void startWithDeadline(std::function<void(ServerOptions&)> more = {}) {
    storeOptions.deadlineMs = static_cast<int>(kDeadline.count());
    start([&](ServerOptions& o) {
      o.dbDeadline = kDeadline;
      o.fixedPage = true;
      if (more) more(o);
    });
  }
  // The answer and how long it took.
  std::pair<Answer, std::chrono::milliseconds> timed(const std::string& target) {
    const auto begin = std::chrono::steady_clock::now();
    Answer a = get(target);
    return {a, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin)};
  }
  std::string dbPath() const { return database.substr(7); }
  // The server's store and a restart of it on the same database, as after a crash or a deploy.
  std::int64_t countAfterRestart() {
    TearDownServerOnly();
    return open()->count();
  }
  void TearDownServerOnly() {
    if (!srv) return;
    store->hang = false;
    srv->stop();
    runner.join();
    srv.reset();
    store = nullptr;
  }
};

void expectUnavailable(const Answer& a, const std::string& what) {
  EXPECT_EQ(a.status, 503) << what;
  EXPECT_EQ(a.header("Retry-After"), "30") << what;
  EXPECT_TRUE(Has(a.body, "laikinai nepasiekiama")) << what;
}

TEST_F(FaultTest, AHungDatabaseCostsA503AtTheDeadlineAndTheRestKeepsServing) {
  startWithDeadline();
  store->hang = true;
  for (const std::string& target : std::vector<std::string>{"/top.php", StoreTarget("0144Ona"), "/top.php?vardas=Ona"}) {
    const auto [a, took] = timed(target);
    expectUnavailable(a, target);
    EXPECT_LT(took, kGenerous * kDeadline) << target;
  }
  const auto [h, took] = timed("/health");
  EXPECT_EQ(h.status, 503);
  EXPECT_LT(took, kGenerous * kDeadline);
  EXPECT_EQ(get("/fixed").status, 200);
  store->hang = false;
  EXPECT_EQ(get("/health").status, 200);
  EXPECT_EQ(get(StoreTarget("0155Jonas")).status, 200);
}

TEST_F(FaultTest, AFullQueueIsAnswered503AtOnce) {
  // A long deadline: the quick 503 can only come from the full queue.
  storeOptions.deadlineMs = 60'000;
  start([](ServerOptions& o) {
    o.dbDeadline = 60s;
    o.dbQueue = 2;
    o.fixedPage = true;
  });
  store->hang = true;
  const int workers = store->concurrency();
  std::vector<std::unique_ptr<RawConnection>> waiting;
  for (int i = 0; i < workers + 2; ++i) {  // every worker busy, the queue full
    waiting.push_back(std::make_unique<RawConnection>(port));
    waiting.back()->send("GET /top.php HTTP/1.1\r\nHost: t\r\n\r\n");
    // Time for a worker to take it: the queue is meant to be full only after the last one.
    EXPECT_EQ(waiting.back()->readAnswers(1, 50ms), "");
  }
  const auto [a, took] = timed("/top.php");
  expectUnavailable(a, "one more");
  EXPECT_LT(took, 5s);
  EXPECT_EQ(get("/fixed").status, 200);
  store->hang = false;
  for (auto& w : waiting) EXPECT_EQ(ParseAnswer(w->readAnswers(1, 30s)).status, 200);
}

TEST_F(FaultTest, ASqliteFileDeletedMovedOrReplacedStopsStoringUntilItIsBack) {
  if (UsingPostgres()) GTEST_SKIP() << "a SQLite file";
  startWithDeadline();
  ASSERT_EQ(get(StoreTarget("0144Ona")).status, 200);
  const std::string path = dbPath(), moved = path + ".moved";
  // Moved away: stores and /health fail, the table that was read keeps showing.
  ASSERT_EQ(std::rename(path.c_str(), moved.c_str()), 0);
  expectUnavailable(get(StoreTarget("0144Jonas")), "moved away");
  EXPECT_EQ(get("/health").status, 503);
  // Back: it works again.
  ASSERT_EQ(std::rename(moved.c_str(), path.c_str()), 0);
  EXPECT_EQ(get("/health").status, 200);
  EXPECT_EQ(get(StoreTarget("0144Rita")).status, 200);
  // Replaced by a copy (another file under the same name).
  std::filesystem::copy_file(path, moved);
  ASSERT_EQ(std::rename(moved.c_str(), path.c_str()), 0);
  expectUnavailable(get(StoreTarget("0144Eglė")), "replaced");
  EXPECT_EQ(get("/health").status, 503);
  // Deleted.
  ASSERT_EQ(::unlink(path.c_str()), 0);
  expectUnavailable(get(StoreTarget("0144Vytas")), "deleted");
  EXPECT_EQ(get("/health").status, 503);
  TearDownServerOnly();
}

TEST_F(FaultTest, EveryResultAnswered200SurvivesARestart) {
  startWithDeadline();
  std::vector<std::thread> senders;
  std::atomic<int> ok{0};
  for (int t = 0; t < 4; ++t)
    senders.emplace_back([&, t] {
      for (int i = 0; i < 15; ++i)
        if (get(StoreTarget("0155t" + std::to_string(t) + "n" + std::to_string(i))).status == 200) ++ok;
    });
  for (auto& s : senders) s.join();
  EXPECT_EQ(ok, 60);
  EXPECT_EQ(countAfterRestart(), 60);
}

// Which files of this process are mapped into memory, by name.
std::string mappedFiles() {
  std::ifstream in("/proc/self/maps");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST_F(FaultTest, AHostileShmFileCannotReachTheServer) {
  if (UsingPostgres()) GTEST_SKIP() << "a SQLite file";
  // A -shm file that is not SQLite's: empty, and immutable where the system lets us say so.
  const std::string shm = dbPath() + "-shm";
  { std::ofstream(shm).flush(); }
  const bool immutable = std::system(("chattr +i '" + shm + "' 2>/dev/null").c_str()) == 0;
  startWithDeadline();
  EXPECT_EQ(get(StoreTarget("0144Ona")).status, 200);
  EXPECT_EQ(get("/health").status, 200);
  EXPECT_TRUE(Has(get("/top.php").body, ">Ona<"));
  // The write-ahead log's index lives in the process: no -shm file is mapped, so none changed,
  // truncated or made immutable under it can raise SIGBUS.
  EXPECT_FALSE(Has(mappedFiles(), "-shm")) << mappedFiles();
  TearDownServerOnly();
  if (immutable) std::system(("chattr -i '" + shm + "'").c_str());
  std::cout << (immutable ? "[ the -shm file was immutable ]\n" : "[ chattr +i not permitted here: the -shm file was empty ]\n");
}

// A database file this process cannot write: read-only for an ordinary user, immutable for root.
bool makeReadOnly(const std::string& path) {
  if (geteuid() != 0) return ::chmod(path.c_str(), 0444) == 0;
  return std::system(("chattr +i '" + path + "' 2>/dev/null").c_str()) == 0;
}
void makeWritable(const std::string& path) {
  if (geteuid() != 0) ::chmod(path.c_str(), 0644);
  else std::system(("chattr -i '" + path + "' 2>/dev/null").c_str());
}

TEST_F(FaultTest, AReadOnlySqliteFileIsRefusedNotServedAsHealthy) {
  if (UsingPostgres()) GTEST_SKIP() << "a SQLite file";
  open()->add(NewResult{"0144Ona", 4321, "Ona", 1});
  if (!makeReadOnly(dbPath())) GTEST_SKIP() << "this system lets root make no file read-only (no chattr +i)";
  try {
    open();
    ADD_FAILURE() << "a server on a read-only file would answer /health but store nothing";
  } catch (const StoreUnavailable& e) {
    EXPECT_TRUE(Has(e.what(), "read-only")) << e.what();
  }
  makeWritable(dbPath());
  EXPECT_EQ(open()->count(), 1);
}

TEST_F(FaultTest, ALockedDatabaseIsRefusedOrTimedOutNotWaitedFor) {
  storeOptions.deadlineMs = static_cast<int>(kDeadline.count());
  if (!UsingPostgres()) {
    // Another process holds the file: a server refuses to start on it, and says why.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto begin = std::chrono::steady_clock::now();
    try {
      open();
      ADD_FAILURE() << "opened a file another process holds";
    } catch (const StoreUnavailable& e) {
      EXPECT_TRUE(Has(e.what(), "in use by another process")) << e.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - begin, kGenerous * kDeadline);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // A running server holds the file: another writer cannot take it from under the server.
    startWithDeadline();
    ASSERT_EQ(sqlite3_open(dbPath().c_str(), &other), SQLITE_OK);
    sqlite3_busy_timeout(other, 100);
    EXPECT_NE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_EQ(get(StoreTarget("0144Ona")).status, 200);
    return;
  }
  // PostgreSQL: another session locks the table; the server's statements give up at the deadline.
  startWithDeadline();
  ASSERT_EQ(get(StoreTarget("0155Rita")).status, 200);  // so that the page has rows to read
  pqxx::connection admin(database);
  pqxx::work lock(admin);
  lock.exec("LOCK TABLE results IN ACCESS EXCLUSIVE MODE");
  for (const std::string& target : std::vector<std::string>{"/top.php", StoreTarget("0144Ona")}) {
    const auto [a, took] = timed(target);
    expectUnavailable(a, target);
    EXPECT_LT(took, kGenerous * kDeadline) << target;
  }
  EXPECT_EQ(get("/fixed").status, 200);
  lock.abort();
  EXPECT_EQ(get(StoreTarget("0144Ona")).status, 200);
  EXPECT_EQ(countAfterRestart(), 2);
}

// The PostgreSQL cluster of this test run: its postmaster and every process it started.
std::vector<pid_t> clusterProcesses() {
  std::vector<pid_t> pids;
  const char* p = std::getenv("PV_TEST_PG_PID");
  if (!p || !*p) return pids;
  const pid_t postmaster = static_cast<pid_t>(std::atoi(p));
  pids.push_back(postmaster);
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    // pid (comm) state ppid ...: the name may hold spaces, so read from its closing bracket.
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t ppid = 0;
    if (rest >> state >> ppid && ppid == postmaster) pids.push_back(static_cast<pid_t>(std::stoi(name)));
  }
  return pids;
}

// Holds the cluster's processes stopped until resume() or the end of the scope, so a failed
// check never leaves the database frozen for the tests after it.
class StoppedCluster {
 public:
  explicit StoppedCluster(std::vector<pid_t> pids) : pids_(std::move(pids)) {
    for (pid_t p : pids_) ::kill(p, SIGSTOP);
  }
  ~StoppedCluster() { resume(); }
  StoppedCluster(const StoppedCluster&) = delete;
  StoppedCluster& operator=(const StoppedCluster&) = delete;
  void resume() {
    for (pid_t p : pids_) ::kill(p, SIGCONT);
    pids_.clear();
  }

 private:
  std::vector<pid_t> pids_;
};

TEST_F(FaultTest, AStoppedPostgresCostsA503AtTheDeadline) {
  if (!UsingPostgres()) GTEST_SKIP() << "PostgreSQL";
  startWithDeadline();
  ASSERT_EQ(get(StoreTarget("0144Ona")).status, 200);
  const auto pids = clusterProcesses();
  ASSERT_FALSE(pids.empty()) << "PV_TEST_PG_PID names the cluster's postmaster";
  StoppedCluster stopped(pids);
  for (const std::string& target : std::vector<std::string>{"/top.php", StoreTarget("0155Jonas"), "/health", "/top.php?p=1"}) {
    const auto [a, took] = timed(target);
    EXPECT_EQ(a.status, 503) << target;
    EXPECT_LT(took, kGenerous * kDeadline) << target;
  }
  EXPECT_EQ(get("/fixed").status, 200);
  stopped.resume();
  int health = 0;
  for (int i = 0; i < 200 && health != 200; ++i) {
    health = get("/health").status;
    if (health != 200) std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(health, 200);
}

// The workers come back at the deadline rather than when the database answers, so a server
// told to stop while its PostgreSQL is stopped does stop.
TEST_F(FaultTest, AServerStopsWhileItsPostgresIsStopped) {
  if (!UsingPostgres()) GTEST_SKIP() << "PostgreSQL";
  startWithDeadline();
  ASSERT_EQ(get(StoreTarget("0144Ona")).status, 200);
  const auto pids = clusterProcesses();
  ASSERT_FALSE(pids.empty()) << "PV_TEST_PG_PID names the cluster's postmaster";
  StoppedCluster stopped(pids);
  std::vector<std::thread> waiting;
  std::atomic<int> unavailable{0};
  for (int i = 0; i < 24; ++i)  // more than there are workers, each one held by the database
    waiting.emplace_back([&, i] {
      if (get(i % 2 ? "/top.php?p=1" : StoreTarget("0155n" + std::to_string(i))).status == 503) ++unavailable;
    });
  for (auto& t : waiting) t.join();
  EXPECT_EQ(unavailable, 24);
  auto stopping = std::async(std::launch::async, [this] {
    srv->stop();
    runner.join();
    store = nullptr;
    srv.reset();
  });
  // Not a measure of speed: before, this waited for as long as the database was stopped.
  const bool serverStopped = stopping.wait_for(30s) == std::future_status::ready;
  stopped.resume();
  stopping.wait();
  EXPECT_TRUE(serverStopped) << "the server waited for the stopped database";
}

TEST_F(FaultTest, AColdPoolServesItsFirstBurstWithoutSettingUpTheSchemaAgain) {
  startWithDeadline([](ServerOptions& o) { o.limits.maxPerAddress = 1000; });
  std::optional<pqxx::connection> admin;
  if (UsingPostgres()) {
    // Hold the lock the schema set-up takes: a connection that set it up again would wait.
    admin.emplace(database);
    pqxx::nontransaction(*admin).exec("SELECT pg_advisory_lock(" + std::to_string(0x50563133) + ")");
  }
  std::vector<std::thread> burst;
  std::atomic<int> ok{0}, other{0};
  for (int i = 0; i < 40; ++i)
    burst.emplace_back([&, i] {
      (get(i % 2 ? "/top.php" : StoreTarget("0155n" + std::to_string(i))).status == 200 ? ok : other)++;
    });
  for (auto& t : burst) t.join();
  EXPECT_EQ(ok, 40);
  EXPECT_EQ(other, 0);
}

}  // namespace
