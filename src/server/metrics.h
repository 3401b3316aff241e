// Counters for the operator, in the Prometheus text format, served on a listen address of their
// own (never on the public one) and only when asked for.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace server {

class Metrics {
 public:
  void answered(int status) {
    if (status >= 100 && status < 600) byStatus_[static_cast<std::size_t>(status - 100)].fetch_add(1, std::memory_order_relaxed);
  }
  void stored(bool added) { (added ? stored_ : duplicates_).fetch_add(1, std::memory_order_relaxed); }
  void unavailable() { unavailable_.fetch_add(1, std::memory_order_relaxed); }
  void connections(int delta) { open_.fetch_add(delta, std::memory_order_relaxed); }
  void databaseMicros(std::int64_t us) {
    dbMicros_.fetch_add(us, std::memory_order_relaxed);
    dbCalls_.fetch_add(1, std::memory_order_relaxed);
  }
  std::string render() const;

 private:
  std::array<std::atomic<std::uint64_t>, 500> byStatus_{};
  std::atomic<std::uint64_t> stored_{0}, duplicates_{0}, unavailable_{0}, dbCalls_{0};
  std::atomic<std::int64_t> open_{0}, dbMicros_{0};
};

}  // namespace server
