// The points ladder: seven levels, level k asks k questions worth 10^(k-1) each, so a cycle
// is worth 7654321.
#pragma once

#include <cstdint>
#include <stdexcept>

namespace core {

inline constexpr std::int32_t kCyclePoints = 7654321;
inline constexpr int kMaxCycles = 98;
// RoundPoints when level [k] is complete; [0] is the start.
inline constexpr std::int32_t kLevelCompletion[8] = {0, 1, 21, 321, 4321, 54321, 654321, 7654321};

// highlight/unhighlight: ladder label number 1..7, 0 for none.
struct LadderStep {
  std::int32_t pointStep;
  int highlight;
  int unhighlight;
  bool cycleEnd;  // the last answer of a cycle
  bool operator==(const LadderStep&) const = default;
};

// The step awarded for the points of the current cycle before the award.
LadderStep StepForPoints(std::int32_t roundPoints);
// The step of a continued game, from its points (bands end at 7654320).
std::int32_t PointStepForRestored(std::int32_t roundPoints);
int LevelOfStep(std::int32_t pointStep);  // number of decimal digits
std::int32_t TotalScoreFor(std::int32_t roundPoints, int cycle);
bool IsLevelCompletion(std::int32_t roundPoints);  // 1, 21, ... 654321 (not 7654321)

// An int that notices being changed from outside the program (a memory editor): it keeps a
// scrambled shadow copy, with a per-process random key, that only its own assignments update.
class GuardedInt {
 public:
  GuardedInt(std::int32_t v = 0);
  GuardedInt& operator=(std::int32_t v);
  GuardedInt& operator+=(std::int32_t d);
  GuardedInt& operator-=(std::int32_t d);
  operator std::int32_t() const { return value_; }
  bool intact() const;

 private:
  friend struct GuardedIntTestAccess;
  std::int32_t value_;
  std::uint32_t shadow_;
};

struct TamperDetected : std::runtime_error {
  using std::runtime_error::runtime_error;
};
void RequireIntact(const GuardedInt& v);  // throws TamperDetected with a Lithuanian message

}  // namespace core
