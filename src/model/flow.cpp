#include "model/flow.h"

namespace model {

Verdict JudgeAnswer(const GameState& st) {
  if (st.ChosenAnswer == st.CorrectAnswer) return Verdict::Right;
  return st.Help2Left ? Verdict::Forgiven : Verdict::Lost;
}

int LevelOpened(const GameState& st) {
  for (int n = 2; n <= 7; ++n)
    if (st.RoundPoints == core::kLevelCompletion[n - 1]) return n;
  return 0;
}

Verdict AnswerWrong(GameState& st, Player& player) {
  if (st.Help2Left) {
    st.Help2Left = 0;
    player.tellSecondChance();
    return Verdict::Forgiven;
  }
  st.GameOver = 1;
  player.tellWrongAnswer();
  player.offerBestResults();
  st.Cycle = 1;
  return Verdict::Lost;
}

bool GoOnIntoNextCycle(GameState& st, Player& player) {
  if (st.Cycle >= core::kMaxCycles || !player.askYesNo(st.NextCycleQuestion)) return false;
  st.SkipNextDisplay = 1;
  st.Cycle += 1;
  return true;
}

void EndCycle(GameState& st, Player& player) {
  player.offerBestResults();
  st.Cycle = 1;
  st.GameOver = 1;
}

}  // namespace model
