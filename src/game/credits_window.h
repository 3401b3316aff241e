// TForm12: who made the game, its site, thanks to the contributors, and a small animation.
#pragma once

#include "game/dialogs.h"

namespace game {

class TForm12 : public GameDialog {
 public:
  explicit TForm12(Game& game);
};

}  // namespace game
