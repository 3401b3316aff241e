// How many results each score holds, best score first: the place of a result is the count of
// every better score plus its sequence within its own score, and a page starts at the score
// whose counts cross its first place. A few thousand scores at most (98 cycles).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

namespace server {

class ScoreCounts {
 public:
  struct Start {
    std::int32_t score;
    std::int64_t before;  // results of that score ahead of the page's first row
  };
  void add(std::int32_t score, std::int64_t delta) {
    auto& n = counts_[score];
    n += delta;
    total_ += delta;
    if (n <= 0) counts_.erase(score);
  }
  std::int64_t of(std::int32_t score) const {
    auto it = counts_.find(score);
    return it == counts_.end() ? 0 : it->second;
  }
  std::int64_t above(std::int32_t score) const {
    std::int64_t sum = 0;
    for (auto it = counts_.begin(); it != counts_.end() && it->first > score; ++it) sum += it->second;
    return sum;
  }
  // The score holding the 0-based place offset; nullopt past the end.
  std::optional<Start> locate(std::int64_t offset) const {
    std::int64_t above = 0;
    for (const auto& [score, n] : counts_) {
      if (above + n > offset) return Start{score, offset - above};
      above += n;
    }
    return std::nullopt;
  }
  std::int64_t total() const { return total_; }
  template <class Fn>
  void forEach(Fn&& fn) const {
    for (const auto& [score, n] : counts_) fn(score, n);
  }
  void clear() {
    counts_.clear();
    total_ = 0;
  }

 private:
  std::map<std::int32_t, std::int64_t, std::greater<>> counts_;
  std::int64_t total_ = 0;
};

}  // namespace server
