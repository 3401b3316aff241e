// Tiseit: asks before the game ends, and offers to save a game in progress first.
#pragma once

#include "game/dialogs.h"

namespace game {

class Tiseit : public GameDialog {
 public:
  explicit Tiseit(Game& game);
};

}  // namespace game
