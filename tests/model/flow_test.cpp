// The levels a right answer opens, without a window.
#include "model/flow.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(Flow, ALevelOpensAtEachCompletionButTheLast) {
  const std::pair<int, int> cases[] = {{0, 0},     {1, 2},      {21, 3},      {321, 4}, {4321, 5},
                                       {54321, 6}, {654321, 7}, {7654321, 0}, {22, 0}};
  for (auto [points, level] : cases) {
    model::GameState st;
    st.RoundPoints = points;
    EXPECT_EQ(model::LevelOpened(st), level) << points;
  }
}

}  // namespace
