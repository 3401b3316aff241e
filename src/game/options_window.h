// Toptions: fades, Lithuanian letters and the five keys; Tklavisas: waits for a key press.
#pragma once

#include "game/dialogs.h"

namespace game {

class Toptions : public GameDialog {
 public:
  explicit Toptions(Game& game);
  void GeraiClick();
};

class Tklavisas : public GameDialog {
 public:
  explicit Tklavisas(Game& game);
};

// Replaces the Lithuanian letters in the covered captions of every window, for the rest of the run.
void ApplyPlainCaptions(Game& g);

}  // namespace game
