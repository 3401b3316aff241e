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

}  // namespace model
