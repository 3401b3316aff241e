#include "core/packed_score.h"

#include <stdexcept>

#include "core/points.h"

namespace core {
namespace {

// RoundPoints is always a leading digit followed by the tail of "7654321".
constexpr std::string_view kPattern = "7654321";

int digitCount(std::int32_t v) {
  int n = 1;
  for (; v >= 10; v /= 10) ++n;
  return n;
}

}  // namespace

std::string PackScore(int cycle, std::int32_t roundPoints) {
  if (cycle < 0 || cycle > 99 || roundPoints < 0 || roundPoints > 9999999)
    throw std::out_of_range("PackScore: cycle " + std::to_string(cycle) + ", points " +
                            std::to_string(roundPoints));
  std::string points = std::to_string(roundPoints);
  std::string out;
  out += static_cast<char>('0' + cycle / 10);
  out += static_cast<char>('0' + cycle % 10);
  out += points[0];
  out += static_cast<char>('0' + static_cast<int>(points.size()));
  return out;
}

std::optional<Unpacked> UnpackScore(std::string_view s) {
  if (s.size() != 4) return std::nullopt;
  for (char c : s)
    if (c < '0' || c > '9') return std::nullopt;
  int cycle = (s[0] - '0') * 10 + (s[1] - '0');
  int first = s[2] - '0';
  int n = s[3] - '0';
  if (cycle == 0 || n == 0 || n > 7) return std::nullopt;
  std::int32_t points = first;
  for (char c : kPattern.substr(kPattern.size() - static_cast<std::size_t>(n - 1))) points = points * 10 + (c - '0');
  return Unpacked{cycle, points, TotalScoreFor(points, cycle)};
}

bool IsReachableRoundPoints(std::int32_t p) {
  if (p < 0 || p > kCyclePoints) return false;
  int n = digitCount(p);
  int first = std::to_string(p)[0] - '0';
  if (n == 1) return first <= 1;
  if (first > n) return false;
  auto tail = std::to_string(p).substr(1);
  return tail == kPattern.substr(kPattern.size() - static_cast<std::size_t>(n - 1));
}

}  // namespace core
