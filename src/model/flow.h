// The verdict on a confirmed answer and the level a right answer opens; the turn around them is
// the round's (round.cpp).
#pragma once

#include "model/game_state.h"

namespace model {

enum class Verdict {
  Right,
  Forgiven,  // wrong, and the unused second help takes it: the game goes on
  Lost,
};

Verdict JudgeAnswer(const GameState& st);

// The level (2..7) a right answer has just opened, or 0.
int LevelOpened(const GameState& st);

}  // namespace model
