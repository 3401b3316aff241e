// Points for a right answer and the ladder's lights: the step grows tenfold with each level,
// and the last answer of level seven ends the cycle.
#pragma once

#include "model/game_state.h"

namespace model {

struct Award {
  int highlight;       // ladder label 1..7 to light, 0 for none
  int unhighlight;     // ladder label 1..7 to put out, 0 for none
  bool cycleComplete;  // a played answer (not a redraw nor a restore) ended the cycle
};

// Sets the step for the points so far and adds it, except while a question is redrawn or a saved
// game is restored. Throws core::TamperDetected when the points were changed from outside.
Award AwardAnswer(GameState& st);

}  // namespace model
