// Database work off the network threads: a few workers and a bounded queue in front of them.
// Work that cannot start or finish by its deadline is answered at once through its fail
// callback (the server turns that into a 503), so a slow, locked or hung database costs a quick
// answer and never holds the network threads. Stores are handed to a single-connection store
// in batches: one transaction and one disk sync for every result waiting at that moment.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/store.h"

namespace server {

class DbPool {
 public:
  using Clock = std::chrono::steady_clock;
  struct Job {
    std::optional<NewResult> result;  // a store; run() then gets its outcome
    std::function<void(const AddOutcome*)> run;       // on a worker; may throw StoreUnavailable
    std::function<void(const std::string&)> fail;     // the database could not do it in time
    Clock::time_point deadline;
  };

  DbPool(ResultStore& store, std::size_t queueLimit);
  ~DbPool();
  DbPool(const DbPool&) = delete;
  DbPool& operator=(const DbPool&) = delete;

  // False when the queue is full: the caller answers at once, fail is not called.
  bool submit(Job job);
  std::size_t queued();
  // Finishes what is queued, then ends the workers.
  void stop();

 private:
  struct Running {
    Clock::time_point deadline;
    std::function<void(const std::string&)> fail;
    bool active = false;
  };
  void work(std::size_t slot);
  void runBatch(std::vector<Job>& batch);
  void watch();

  ResultStore& store_;
  std::size_t queueLimit_;
  std::mutex mutex_;
  std::condition_variable wake_, watchWake_;
  std::deque<Job> queue_;
  std::vector<Running> running_;
  bool stopping_ = false, watcherStop_ = false;
  std::vector<std::thread> workers_;
  std::thread watcher_;
};

}  // namespace server
