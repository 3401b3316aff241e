#include "core/points.h"

#include <random>

#include "core/cp1257.h"

namespace core {

LadderStep StepForPoints(std::int32_t p) {
  // The seventh band ends at 6654320: from 6654321 on, the award is the last of the cycle.
  if (p <= 0) return {1, 1, 0, false};
  if (p <= 20) return {10, 2, 1, false};
  if (p <= 320) return {100, 3, 2, false};
  if (p <= 4320) return {1000, 4, 3, false};
  if (p <= 54320) return {10000, 5, 4, false};
  if (p <= 654320) return {100000, 6, 5, false};
  if (p <= 6654320) return {1000000, 7, 6, false};
  return {1000000, 7, 6, true};
}

std::int32_t PointStepForRestored(std::int32_t p) {
  if (p < 1) return 1;
  if (p <= 20) return 10;
  if (p <= 320) return 100;
  if (p <= 4320) return 1000;
  if (p <= 54320) return 10000;
  if (p <= 654320) return 100000;
  return 1000000;
}

int LevelOfStep(std::int32_t pointStep) {
  int digits = 1;
  for (std::int64_t v = pointStep < 0 ? -std::int64_t(pointStep) : pointStep; v >= 10; v /= 10) ++digits;
  return digits;
}

std::int32_t TotalScoreFor(std::int32_t roundPoints, int cycle) {
  return static_cast<std::int32_t>(roundPoints + std::int64_t(cycle - 1) * kCyclePoints);
}

bool IsLevelCompletion(std::int32_t roundPoints) {
  for (int level = 1; level <= 6; ++level)
    if (kLevelCompletion[level] == roundPoints) return true;
  return false;
}

namespace {

std::uint32_t processKey() {
  static const std::uint32_t key = [] {
    std::random_device rd;
    std::uint32_t k = rd() ^ (std::uint32_t(rd()) << 1);
    return k == 0 ? 0x5EED1257u : k;
  }();
  return key;
}

std::uint32_t scramble(std::int32_t v) {
  std::uint32_t x = static_cast<std::uint32_t>(v) ^ processKey();
  return (x << 11) | (x >> 21);
}

}  // namespace

GuardedInt::GuardedInt(std::int32_t v) : value_(v), shadow_(scramble(v)) {}

GuardedInt& GuardedInt::operator=(std::int32_t v) {
  value_ = v;
  shadow_ = scramble(v);
  return *this;
}

GuardedInt& GuardedInt::operator+=(std::int32_t d) {
  return *this = static_cast<std::int32_t>(static_cast<std::uint32_t>(value_) + static_cast<std::uint32_t>(d));
}

GuardedInt& GuardedInt::operator-=(std::int32_t d) {
  return *this = static_cast<std::int32_t>(static_cast<std::uint32_t>(value_) - static_cast<std::uint32_t>(d));
}

bool GuardedInt::intact() const { return scramble(value_) == shadow_; }

void RequireIntact(const GuardedInt& v) {
  if (!v.intact())
    throw TamperDetected(cp("Taškus pakeitė kita programa (galimas sukčiavimas). Žaidimas bus uždarytas."));
}

}  // namespace core
