// TLoadas: saves the running game under a name, and lists saved games to continue or delete.
#pragma once

#include "game/dialogs.h"

namespace game {

class TLoadas : public GameDialog {
 public:
  explicit TLoadas(Game& game);
  void openToSave();
  void openToContinue();
};

}  // namespace game
