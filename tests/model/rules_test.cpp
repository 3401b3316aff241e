// Points, the ladder's lights and the two helps, without a window.
#include <gtest/gtest.h>

#include "model/helps.h"
#include "model/score.h"

namespace {

TEST(Award, AddsTheStepOfTheLevelAndLightsItsRung) {
  model::GameState st;
  st.Cycle = 2;
  st.RoundPoints = 21;  // level two complete
  const model::Award a = model::AwardAnswer(st);
  EXPECT_EQ(st.PointStep, 100);
  EXPECT_EQ(static_cast<int>(st.RoundPoints), 121);
  EXPECT_EQ(st.TotalScore, 7654321 + 121);
  EXPECT_EQ(a.highlight, 3);
  EXPECT_EQ(a.unhighlight, 2);
  EXPECT_FALSE(a.cycleComplete);
}

TEST(Award, TheLastAnswerOfTheCycleCompletesItUnlessRedrawnOrRestored) {
  for (int flag = 0; flag < 3; ++flag) {
    model::GameState st;
    st.RoundPoints = 7654320;
    st.Redrawing = flag == 1;
    st.RestoringGame = flag == 2;
    const model::Award a = model::AwardAnswer(st);
    EXPECT_EQ(a.cycleComplete, flag == 0) << flag;
    EXPECT_EQ(static_cast<int>(st.RoundPoints), flag == 0 ? 8654320 : 7654320) << flag;
  }
}

// The first help alternates between the two wrong answers by its previous pick, which is kept
// for the whole run, and skips one already hidden.
TEST(RemoveAnswerHelp, PickRule) {
  struct Case {
    int correct, lastPick;
    model::ShownAnswers shown;
    int pick;
  };
  const Case cases[] = {
      {1, 0, {true, true, true}, 2},   {1, 2, {true, true, true}, 3},   {1, 3, {true, true, true}, 2},
      {2, 0, {true, true, true}, 1},   {2, 1, {true, true, true}, 3},   {2, 3, {true, true, true}, 1},
      {3, 0, {true, true, true}, 1},   {3, 1, {true, true, true}, 2},   {3, 2, {true, true, true}, 1},
      {1, 0, {true, false, true}, 3},  {3, 1, {true, false, true}, 1},  {2, 0, {false, true, true}, 3},
      {1, 0, {true, false, false}, 0}, {2, 0, {false, true, false}, 0},
  };
  for (const Case& c : cases) {
    model::GameState st;
    st.Help1Left = 3;
    st.CorrectAnswer = c.correct;
    st.Help1LastPick = c.lastPick;
    EXPECT_EQ(model::UseRemoveAnswerHelp(st, c.shown), c.pick) << c.correct << " after " << c.lastPick;
    EXPECT_EQ(static_cast<int>(st.Help1Left), c.pick ? 2 : 3);
  }
}

TEST(RemoveAnswerHelp, RunsOutAfterThreeUses) {
  model::GameState st;
  st.Help1Left = 1;
  st.CorrectAnswer = 2;
  EXPECT_EQ(model::UseRemoveAnswerHelp(st, {true, true, true}), 1);
  EXPECT_FALSE(model::RemoveAnswerHelpLeft(st));
}

TEST(SkipHelp, HidesEveryWrongAnswerOnlyWithTwoOrMoreShown) {
  struct Case {
    model::ShownAnswers shown, hides;
  };
  const Case cases[] = {
      {{true, true, true}, {true, true, false}},
      {{false, true, true}, {true, true, false}},
      {{false, false, true}, {}},
  };
  for (const Case& c : cases) {
    model::GameState st;
    st.CorrectAnswer = 3;
    st.Help2Left = 1;
    EXPECT_EQ(model::UseSkipHelp(st, c.shown), c.hides);
    EXPECT_EQ(st.Help2Left, c.hides == model::ShownAnswers{} ? 1 : 0);  // spent only when it acts
  }
}

}  // namespace
