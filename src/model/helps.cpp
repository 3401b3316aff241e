#include "model/helps.h"

namespace model {

int UseRemoveAnswerHelp(GameState& st, const ShownAnswers& shown) {
  core::RequireIntact(st.Help1Left);
  int hidden = 0;
  for (bool on : shown)
    if (!on) ++hidden;
  if (hidden >= 2) return 0;
  for (;;) {
    int pick;
    const int last = st.Help1LastPick;
    switch (st.CorrectAnswer) {
      case 1:
        pick = last == 2 ? 3 : 2;
        break;
      case 2:
        pick = last == 1 ? 3 : 1;
        break;
      default:
        pick = last == 1 ? 2 : 1;
        break;
    }
    st.Help1LastPick = pick;
    // With fewer than two hidden, the other wrong answer is shown: the next turn takes it.
    if (!shown[static_cast<std::size_t>(pick - 1)]) continue;
    st.Help1Left -= 1;
    return pick;
  }
}

ShownAnswers UseSkipHelp(GameState& st, const ShownAnswers& shown) {
  int count = 0;
  for (bool on : shown)
    if (on) ++count;
  ShownAnswers hides{};
  if (count < 2) return hides;
  for (int n = 1; n <= 3; ++n) hides[static_cast<std::size_t>(n - 1)] = n != st.CorrectAnswer;
  st.Help2Left = 0;
  return hides;
}

}  // namespace model
