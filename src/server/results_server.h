// The results server: the addresses, the pages, the storing rate limit, the access log and the
// operator's metrics, over one ResultStore. The network runs on an event loop (HttpFront); the
// database work on a bounded pool (DbPool).
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "server/client_address.h"
#include "server/http_front.h"
#include "server/store.h"

namespace server {

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 8080;  // 0: any free port (tests)
  int threads = 4;  // event-loop threads
  // Results a single address may store per minute; 0 turns the limit off.
  int storesPerMinute = 12;
  std::FILE* accessLog = stdout;  // nullptr: no access log
  bool fixedPage = false;         // adds /fixed, a constant page, to measure the machine's ceiling
  std::function<std::int64_t()> nowMs;  // empty: the system clock
  FrontLimits limits;
  // Database work not done by then is answered 503 (the store's own timeouts follow it).
  std::chrono::milliseconds dbDeadline{2000};
  std::size_t dbQueue = 1024;
  std::optional<AddressRange> trustedProxy;  // only from there is X-Forwarded-For believed
  std::string metricsHost;                   // empty: no /metrics
  int metricsPort = 0;
};

// Per-address token bucket. Buckets that have filled up again are forgotten, so the table
// cannot grow without bound under many addresses.
class RateLimiter {
 public:
  explicit RateLimiter(int perMinute) : perMinute_(perMinute) {}
  bool allow(const std::string& address, std::int64_t nowMs);

 private:
  struct Bucket {
    double tokens;
    std::int64_t atMs;
  };
  int perMinute_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

class ResultsServer {
 public:
  ResultsServer(ServerOptions options, std::unique_ptr<ResultStore> store);
  ~ResultsServer();
  // Binds the listening sockets; returns the port, or -1 when an address cannot be bound.
  int bind();
  int metricsPort() const;
  void run();   // serves on the event-loop threads (this one among them) until stop()
  void stop();  // safe from another thread; queued database work finishes first
  ResultStore& store();
  // Answers one request as the network front hands it over, without a socket (the answer may
  // come later, from a database thread). The fuzz target drives the routing through it.
  void handle(HttpRequest request, ReplyPtr reply);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace server
