// protovartija-server: the internet results table the game links to.
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "server/results_server.h"
#include "server/store.h"

namespace {

constexpr const char* kUsage =
    "Usage: protovartija-server [options]\n"
    "  --listen HOST:PORT     address to serve on (default 127.0.0.1:8080; [::1]:8080 for IPv6)\n"
    "  --database DB          sqlite:PATH (default sqlite:protovartija-results.db) or postgresql://...\n"
    "  --threads N            event-loop threads (default 4)\n"
    "  --store-limit N        results one client address may store per minute (default 12; 0: no limit)\n"
    "  --access-log PATH      JSON lines access log: a file, - for standard output (default), off\n"
    "  --db-deadline MS       database work not done by then is answered 503 (default 2000)\n"
    "  --db-connections N     PostgreSQL connections (default 16)\n"
    "  --db-queue N           database work waiting at most; more is answered 503 (default 1024)\n"
    "  --max-connections N    open connections at most (default 10000)\n"
    "  --max-per-address N    open connections from one address at most (default 64)\n"
    "  --trusted-proxy A/BITS only a proxy in this range is believed in X-Forwarded-For (empty: none)\n"
    "  --metrics-listen H:P   serve Prometheus /metrics on this address (default: off)\n"
    "  --fixed-page           also serve /fixed, a constant page, for measuring the machine\n"
    "Operator commands (the server must not be running on a SQLite file):\n"
    "  --remove-place N       remove the stored result at place N, then exit\n"
    "  --remove-line LINE     remove the stored result of this entry line (as 0177Vardas), then exit\n";

bool parseInt(const std::string& s, int lo, int hi, int& out) {
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

bool parseListen(const std::string& s, std::string& host, int& port) {
  const auto colon = s.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  host = s.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  return !host.empty() && parseInt(s.substr(colon + 1), 1, 65535, port);
}

int usageError(const std::string& what) {
  std::fprintf(stderr, "protovartija-server: %s\n%s", what.c_str(), kUsage);
  return 2;
}

// Lets the process hold as many connections as it is asked to, as far as the system allows.
void raiseDescriptorLimit(std::size_t connections) {
  rlimit lim{};
  if (getrlimit(RLIMIT_NOFILE, &lim) != 0) return;
  const rlim_t want = std::min<rlim_t>(lim.rlim_max, static_cast<rlim_t>(connections) + 256);
  if (lim.rlim_cur < want) {
    lim.rlim_cur = want;
    setrlimit(RLIMIT_NOFILE, &lim);
  }
}

int removeResult(const std::string& database, const server::StoreOptions& so, std::int64_t place,
                 const std::string& line) {
  try {
    auto store = server::OpenStore(database, so);
    const auto removed = line.empty() ? store->removeAt(place) : store->removeEntry(line);
    if (!removed) {
      std::fprintf(stderr, "protovartija-server: no such stored result\n");
      return 1;
    }
    std::printf("removed: id %lld, %d points, %s\n", static_cast<long long>(removed->id), removed->score,
                removed->nameUtf8.c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "protovartija-server: %s\n", e.what());
    return 1;
  }
}

struct Settings {
  server::ServerOptions opts;
  server::StoreOptions storeOpts;
  std::string database = "sqlite:protovartija-results.db";
  std::string accessLog = "-";
  std::string removeLine;
  std::int64_t removePlace = 0;
};

// -1: go on; otherwise the exit status (0 after --help, 2 after a bad option).
int parseArgs(int argc, char** argv, Settings& s) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    int n = 0;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--listen") {
      if (!value(v) || !parseListen(v, s.opts.host, s.opts.port)) return usageError("--listen needs HOST:PORT");
    } else if (arg == "--database") {
      if (!value(s.database)) return usageError("--database needs a value");
    } else if (arg == "--threads") {
      if (!value(v) || !parseInt(v, 1, 256, s.opts.threads)) return usageError("--threads needs 1..256");
    } else if (arg == "--store-limit") {
      if (!value(v) || !parseInt(v, 0, 1000000, s.opts.storesPerMinute)) return usageError("--store-limit needs 0..1000000");
    } else if (arg == "--access-log") {
      if (!value(s.accessLog)) return usageError("--access-log needs a value");
    } else if (arg == "--db-deadline") {
      if (!value(v) || !parseInt(v, 100, 600000, s.storeOpts.deadlineMs)) return usageError("--db-deadline needs 100..600000");
      s.opts.dbDeadline = std::chrono::milliseconds(s.storeOpts.deadlineMs);
    } else if (arg == "--db-connections") {
      if (!value(v) || !parseInt(v, 1, 1000, s.storeOpts.connections)) return usageError("--db-connections needs 1..1000");
    } else if (arg == "--db-queue") {
      if (!value(v) || !parseInt(v, 1, 1000000, n)) return usageError("--db-queue needs 1..1000000");
      s.opts.dbQueue = static_cast<std::size_t>(n);
    } else if (arg == "--max-connections") {
      if (!value(v) || !parseInt(v, 1, 1000000, n)) return usageError("--max-connections needs 1..1000000");
      s.opts.limits.maxConnections = static_cast<std::size_t>(n);
    } else if (arg == "--max-per-address") {
      if (!value(v) || !parseInt(v, 1, 1000000, n)) return usageError("--max-per-address needs 1..1000000");
      s.opts.limits.maxPerAddress = static_cast<std::size_t>(n);
    } else if (arg == "--trusted-proxy") {
      if (!value(v)) return usageError("--trusted-proxy needs ADDRESS/BITS or an empty value");
      if (!v.empty() && !(s.opts.trustedProxy = server::AddressRange::Parse(v)))
        return usageError("--trusted-proxy needs ADDRESS/BITS, as 127.0.0.1/32 or ::1/128");
    } else if (arg == "--metrics-listen") {
      if (!value(v) || !parseListen(v, s.opts.metricsHost, s.opts.metricsPort)) return usageError("--metrics-listen needs HOST:PORT");
    } else if (arg == "--fixed-page") {
      s.opts.fixedPage = true;
    } else if (arg == "--remove-place") {
      int place = 0;
      if (!value(v) || !parseInt(v, 1, 2000000000, place)) return usageError("--remove-place needs a place, 1 or more");
      s.removePlace = place;
    } else if (arg == "--remove-line") {
      if (!value(s.removeLine) || s.removeLine.size() < 4) return usageError("--remove-line needs an entry line");
    } else {
      return usageError("unknown option " + arg);
    }
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  if (const int rc = parseArgs(argc, argv, settings); rc >= 0) return rc;
  server::ServerOptions& opts = settings.opts;
  const server::StoreOptions& storeOpts = settings.storeOpts;
  const std::string& database = settings.database;
  const std::string& accessLog = settings.accessLog;
  const std::string& removeLine = settings.removeLine;
  const std::int64_t removePlace = settings.removePlace;
  if (removePlace > 0 || !removeLine.empty()) return removeResult(database, storeOpts, removePlace, removeLine);
  raiseDescriptorLimit(opts.limits.maxConnections);
  // Signals are taken by one thread with sigwait, so that stopping is ordinary code and not a
  // signal handler; every thread started later inherits the mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  std::FILE* logFile = nullptr;
  if (accessLog == "off") {
    opts.accessLog = nullptr;
  } else if (accessLog != "-") {
    logFile = std::fopen(accessLog.c_str(), "a");
    if (!logFile) return usageError("cannot open the access log " + accessLog + ": " + std::strerror(errno));
    opts.accessLog = logFile;
  }

  std::unique_ptr<server::ResultStore> store;
  try {
    store = server::OpenStore(database, storeOpts);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "protovartija-server: %s\n", e.what());
    return 1;
  }
  server::ResultsServer srv(opts, std::move(store));
  const int port = srv.bind();
  if (port < 0) {
    std::fprintf(stderr, "protovartija-server: cannot listen on %s:%d%s\n", opts.host.c_str(), opts.port,
                 opts.metricsHost.empty() ? "" : " or on the metrics address");
    return 1;
  }
  std::fprintf(stderr, "protovartija-server: serving http://%s:%d/top.php\n",
               opts.host.find(':') != std::string::npos ? ("[" + opts.host + "]").c_str() : opts.host.c_str(), port);

  std::thread waiter([&] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    if (sig != 0) std::fprintf(stderr, "protovartija-server: stopping on signal %d\n", sig);
    srv.stop();
  });
  srv.run();
  // run() also ends when listening fails; wake the waiter so that it can be joined.
  pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  if (logFile) std::fclose(logFile);
  std::fprintf(stderr, "protovartija-server: stopped\n");
  return 0;
}
