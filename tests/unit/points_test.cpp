#include "core/points.h"

#include <gtest/gtest.h>

#include "core/cp1257.h"

namespace core {
struct GuardedIntTestAccess {
  static void poke(GuardedInt& g, std::int32_t v) { g.value_ = v; }  // as a memory editor would
};
}  // namespace core

using namespace core;

TEST(Points, StepForPointsAtEveryBound) {
  struct Case {
    std::int32_t points;
    LadderStep step;
  };
  const Case cases[] = {
      {-5, {1, 1, 0, false}},          {0, {1, 1, 0, false}},
      {1, {10, 2, 1, false}},          {20, {10, 2, 1, false}},
      {21, {100, 3, 2, false}},        {320, {100, 3, 2, false}},
      {321, {1000, 4, 3, false}},      {4320, {1000, 4, 3, false}},
      {4321, {10000, 5, 4, false}},    {54320, {10000, 5, 4, false}},
      {54321, {100000, 6, 5, false}},  {654320, {100000, 6, 5, false}},
      {654321, {1000000, 7, 6, false}}, {6654320, {1000000, 7, 6, false}},
      {6654321, {1000000, 7, 6, true}}, {7654320, {1000000, 7, 6, true}},
  };
  for (const auto& c : cases) EXPECT_EQ(StepForPoints(c.points), c.step) << c.points;
}

TEST(Points, RestoredStepBandsEndAtTheCycle) {
  const std::pair<std::int32_t, std::int32_t> cases[] = {
      {0, 1},           {1, 10},          {20, 10},           {21, 100},         {320, 100},
      {321, 1000},      {4320, 1000},     {4321, 10000},      {54320, 10000},    {54321, 100000},
      {654320, 100000}, {654321, 1000000}, {6654321, 1000000}, {7654320, 1000000},
  };
  for (auto [points, step] : cases) EXPECT_EQ(PointStepForRestored(points), step) << points;
}

TEST(Points, AWholeCycleAsksKQuestionsOnLevelK) {
  std::int32_t points = 0;
  int answersOnLevel[8] = {};
  int awards = 0;
  for (;;) {
    LadderStep s = StepForPoints(points);
    int level = LevelOfStep(s.pointStep);
    ASSERT_EQ(level, s.highlight);
    ++answersOnLevel[level];
    points += s.pointStep;
    ++awards;
    EXPECT_EQ(IsLevelCompletion(points), points == kLevelCompletion[level] && level < 7) << points;
    if (s.cycleEnd) break;
    ASSERT_LT(awards, 28);
  }
  EXPECT_EQ(points, kCyclePoints);
  EXPECT_EQ(awards, 28);
  for (int k = 1; k <= 7; ++k) EXPECT_EQ(answersOnLevel[k], k);
  EXPECT_FALSE(IsLevelCompletion(kCyclePoints));
  EXPECT_FALSE(IsLevelCompletion(0));
}

TEST(Points, TotalScoreCarriesFinishedCycles) {
  EXPECT_EQ(TotalScoreFor(0, 1), 0);
  EXPECT_EQ(TotalScoreFor(0, 2), 7654321);
  EXPECT_EQ(TotalScoreFor(1, 2), 7654322);
  EXPECT_EQ(TotalScoreFor(kCyclePoints, kMaxCycles), 98 * 7654321);
}

TEST(Points, GuardedIntNoticesChangesFromOutside) {
  GuardedInt g;
  EXPECT_TRUE(g.intact());
  g = 221;
  g += 100;
  g -= 1;
  EXPECT_EQ(static_cast<std::int32_t>(g), 320);
  EXPECT_TRUE(g.intact());
  GuardedInt copy = g;
  EXPECT_TRUE(copy.intact());
  EXPECT_NO_THROW(RequireIntact(g));

  GuardedIntTestAccess::poke(g, 7654321);
  EXPECT_FALSE(g.intact());
  try {
    RequireIntact(g);
    ADD_FAILURE();
  } catch (const TamperDetected& e) {
    EXPECT_FALSE(std::string(e.what()).empty());
  }
  g = 5;  // the program's own assignment brings the check in line again (a loaded game)
  EXPECT_TRUE(g.intact());
}
