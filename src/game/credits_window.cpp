#include "game/credits_window.h"

namespace game {

TForm12::TForm12(Game& game) : GameDialog(game, "Form12", 372, 265, " [?] ProtoVartija v.2.04") {}

}  // namespace game
