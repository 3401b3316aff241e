// The turns of a game after the player confirms an answer: right, forgiven by the unused second
// help, or lost; the move into the next level; the end of a cycle with the offer to go on.
#pragma once

#include <string>

#include "model/game_state.h"

namespace model {

// What the game asks and tells the player along the way; the windows implement it.
struct Player {
  virtual ~Player() = default;
  virtual bool askYesNo(const std::string& question) = 0;
  virtual void tellWrongAnswer() = 0;  // with the right answer
  virtual void tellSecondChance() = 0;
  virtual void offerBestResults() = 0;  // the results table, when the score earns a place
};

enum class Verdict {
  Right,
  Forgiven,  // wrong, and the unused second help takes it: the game goes on
  Lost,
};

Verdict JudgeAnswer(const GameState& st);

// The level (2..7) a right answer has just opened, or 0.
int LevelOpened(const GameState& st);

// A wrong answer spends the unused second help, and the game goes on; otherwise it ends the
// game: the player hears the right answer and may enter the results.
Verdict AnswerWrong(GameState& st, Player& player);

// At the end of a cycle the player may go on into the next one, up to the last; true when the
// next cycle begins.
bool GoOnIntoNextCycle(GameState& st, Player& player);
// Otherwise the game is over and the player may enter the results.
void EndCycle(GameState& st, Player& player);

}  // namespace model
