#include "server/db_pool.h"

namespace server {
namespace {
constexpr std::size_t kMaxBatch = 128;
constexpr auto kWatchEvery = std::chrono::milliseconds(20);
}  // namespace

DbPool::DbPool(ResultStore& store, std::size_t queueLimit) : store_(store), queueLimit_(std::max<std::size_t>(1, queueLimit)) {
  const auto n = static_cast<std::size_t>(std::max(1, store.concurrency()));
  running_.resize(n);
  for (std::size_t i = 0; i < n; ++i) workers_.emplace_back([this, i] { work(i); });
  watcher_ = std::thread([this] { watch(); });
}

DbPool::~DbPool() { stop(); }

bool DbPool::submit(Job job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || queue_.size() >= queueLimit_) return false;
    queue_.push_back(std::move(job));
  }
  wake_.notify_one();
  return true;
}

std::size_t DbPool::queued() {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

void DbPool::stop() {
  {
    std::lock_guard lock(mutex_);
    if (watcherStop_) return;
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& w : workers_) w.join();
  workers_.clear();
  {
    std::lock_guard lock(mutex_);
    watcherStop_ = true;
  }
  watchWake_.notify_all();
  if (watcher_.joinable()) watcher_.join();
}

void DbPool::work(std::size_t slot) {
  const bool batches = store_.concurrency() == 1;
  for (;;) {
    std::vector<Job> batch;
    std::vector<std::function<void(const std::string&)>> late;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      // Work whose answer is already due is answered, not started: after a hang the queue
      // drains at once instead of trying the database once more for each.
      const auto now = Clock::now();
      while (!queue_.empty() && queue_.front().deadline <= now) {
        late.push_back(std::move(queue_.front().fail));
        queue_.pop_front();
      }
      if (!late.empty()) {
        lock.unlock();
        for (auto& f : late) f("the database did not answer in time");
        continue;
      }
      if (queue_.empty()) return;  // stopping, and everything queued is done
      batch.push_back(std::move(queue_.front()));
      queue_.pop_front();
      while (batches && batch.front().result && !queue_.empty() && queue_.front().result && batch.size() < kMaxBatch) {
        batch.push_back(std::move(queue_.front()));
        queue_.pop_front();
      }
      // The watcher answers for this work if it overruns; the earliest deadline speaks for all.
      std::vector<std::function<void(const std::string&)>> fails;
      for (auto& j : batch) fails.push_back(j.fail);
      running_[slot] = Running{batch.front().deadline,
                               [fails = std::move(fails)](const std::string& why) {
                                 for (auto& f : fails) f(why);
                               },
                               true};
    }
    runBatch(batch);
    std::lock_guard lock(mutex_);
    running_[slot].active = false;
    running_[slot].fail = nullptr;
  }
}

void DbPool::runBatch(std::vector<Job>& batch) {
  if (!batch.front().result) {
    try {
      batch.front().run(nullptr);
    } catch (const StoreUnavailable& e) {
      batch.front().fail(e.what());
    }
    return;
  }
  std::vector<NewResult> results;
  results.reserve(batch.size());
  for (const auto& j : batch) results.push_back(*j.result);
  std::vector<AddOutcome> outs;
  try {
    outs = store_.addMany(results);
  } catch (const StoreUnavailable& e) {
    for (auto& j : batch) j.fail(e.what());
    return;
  }
  for (std::size_t i = 0; i < batch.size(); ++i) {
    try {
      batch[i].run(&outs[i]);
    } catch (const StoreUnavailable& e) {
      batch[i].fail(e.what());
    }
  }
}

void DbPool::watch() {
  std::unique_lock lock(mutex_);
  while (!watcherStop_) {
    watchWake_.wait_for(lock, kWatchEvery);
    const auto now = Clock::now();
    std::vector<std::function<void(const std::string&)>> late;
    while (!queue_.empty() && queue_.front().deadline <= now) {
      late.push_back(std::move(queue_.front().fail));
      queue_.pop_front();
    }
    for (auto& r : running_)
      if (r.active && r.deadline <= now && r.fail) {
        late.push_back(std::move(r.fail));
        r.fail = nullptr;
      }
    if (late.empty()) continue;
    lock.unlock();
    for (auto& f : late) f("the database did not answer in time");
    lock.lock();
  }
}

}  // namespace server
