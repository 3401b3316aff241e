// The working data of one run of the game: points, cycle, the drawn question, the helps' counts
// and the flags of the flow. The round (round.h) owns it; the windows only draw its view. Names
// follow the game's own vocabulary so that each rule can be found by the name it uses.
#pragma once

#include <cstdint>
#include <string>

#include "core/points.h"

namespace model {

struct GameState {
  core::GuardedInt RoundPoints = 0;
  std::int32_t TotalScore = 0;
  int Cycle = 1;
  std::int32_t PointStep = 1;
  int QuestionIndex = 0;
  int ShownQuestionIndex = 0;
  int PreDrawnMarkLine = 0;
  int CorrectAnswer = 0;
  int ChosenAnswer = 0;
  int UsedCount = 0;
  std::string UsedFileName;  // relative, written the Windows way ("user\kls1.us")
  core::GuardedInt Help1Left = 0;
  int Help2Left = 0;  // 1 while the second help is unused
  bool GameOver = false;
  bool ContinuedGame = false;  // a saved game continued: its result stays off the internet table
  bool RestoringGame = false;
  bool RestorePending = false;
  bool Redrawing = false;
  bool SkipNextDisplay = false;
  bool ExhaustNoticeShown = false;
  int Help1LastPick = 0;  // kept for the whole run
  std::string NextCycleQuestion;  // cp1257; stripped of Lithuanian letters with the captions
};

// What the panel under the question is showing. The panel stands at a different place for each.
enum class PanelMode {
  Start,    // "Pradėti žaidimą" before the first question of a game
  Confirm,  // "Ar tikrai ...?" with Taip and Ne, after an answer is picked
  Level,    // the level message with "Tęsti žaidimą"
};

}  // namespace model
