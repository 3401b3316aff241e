// The two helps. The first hides one wrong answer at a time, three times a game; the second
// leaves only the right answer, or, kept unused, forgives one wrong answer.
#pragma once

#include <array>

#include "model/game_state.h"

namespace model {

// shown[n - 1]: whether answer n is on screen.
using ShownAnswers = std::array<bool, 3>;

// The wrong answer the first help hides, or 0 when two answers are already hidden. The pick
// alternates between the two wrong answers by the previous pick (st.Help1LastPick, kept for
// the whole run) and skips one already hidden. Spends one use. Throws core::TamperDetected
// when the count of uses was changed from outside.
int UseRemoveAnswerHelp(GameState& st, const ShownAnswers& shown);
inline bool RemoveAnswerHelpLeft(const GameState& st) { return st.Help1Left != 0; }

// The answers the second help hides (every wrong one still shown), and the help is spent; none
// when fewer than two answers are shown, and then the help stays.
ShownAnswers UseSkipHelp(GameState& st, const ShownAnswers& shown);

}  // namespace model
