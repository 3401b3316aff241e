// The turns after a confirmed answer, without a window: what the player is asked and told, and
// in which order.
#include "model/flow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ScriptedPlayer : model::Player {
  bool goOn = false;
  std::vector<std::string> said;
  bool askYesNo(const std::string& question) override {
    said.push_back("ask " + question);
    return goOn;
  }
  void tellWrongAnswer() override { said.push_back("wrong"); }
  void tellSecondChance() override { said.push_back("second chance"); }
  void offerBestResults() override { said.push_back("results"); }
};

TEST(Flow, AWrongAnswerIsForgivenOnceWhileTheSecondHelpIsUnused) {
  model::GameState st;
  st.CorrectAnswer = 2;
  st.ChosenAnswer = 2;
  st.Help2Left = 1;
  EXPECT_EQ(model::JudgeAnswer(st), model::Verdict::Right);
  st.ChosenAnswer = 3;
  EXPECT_EQ(model::JudgeAnswer(st), model::Verdict::Forgiven);
  ScriptedPlayer p;
  EXPECT_EQ(model::AnswerWrong(st, p), model::Verdict::Forgiven);
  EXPECT_EQ(p.said, (std::vector<std::string>{"second chance"}));
  EXPECT_EQ(st.Help2Left, 0);
  EXPECT_EQ(st.GameOver, 0);
  EXPECT_EQ(model::JudgeAnswer(st), model::Verdict::Lost);
}

TEST(Flow, LosingTellsTheRightAnswerBeforeTheResultsAndStartsTheCyclesOver) {
  model::GameState st;
  st.Cycle = 3;
  ScriptedPlayer p;
  EXPECT_EQ(model::AnswerWrong(st, p), model::Verdict::Lost);
  EXPECT_EQ(p.said, (std::vector<std::string>{"wrong", "results"}));
  EXPECT_EQ(st.GameOver, 1);
  EXPECT_EQ(st.Cycle, 1);
}

TEST(Flow, ALevelOpensAtEachCompletionButTheLast) {
  const std::pair<int, int> cases[] = {{0, 0},     {1, 2},      {21, 3},      {321, 4}, {4321, 5},
                                       {54321, 6}, {654321, 7}, {7654321, 0}, {22, 0}};
  for (auto [points, level] : cases) {
    model::GameState st;
    st.RoundPoints = points;
    EXPECT_EQ(model::LevelOpened(st), level) << points;
  }
}

TEST(Flow, TheEndOfACycleOffersTheNextOneUpToTheLast) {
  model::GameState st;
  st.NextCycleQuestion = "toliau?";
  ScriptedPlayer p;
  p.goOn = true;
  st.Cycle = 4;
  EXPECT_TRUE(model::GoOnIntoNextCycle(st, p));
  EXPECT_EQ(st.Cycle, 5);
  EXPECT_EQ(st.SkipNextDisplay, 1);

  st.Cycle = core::kMaxCycles;
  p.said.clear();
  EXPECT_FALSE(model::GoOnIntoNextCycle(st, p));
  EXPECT_TRUE(p.said.empty());  // the last cycle asks nothing

  p.goOn = false;
  st.Cycle = 2;
  EXPECT_FALSE(model::GoOnIntoNextCycle(st, p));
  model::EndCycle(st, p);
  EXPECT_EQ(p.said, (std::vector<std::string>{"ask toliau?", "results"}));
  EXPECT_EQ(st.GameOver, 1);
  EXPECT_EQ(st.Cycle, 1);
}

}  // namespace
