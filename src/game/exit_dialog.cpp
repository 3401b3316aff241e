#include "game/exit_dialog.h"

namespace game {

Tiseit::Tiseit(Game& game) : GameDialog(game, "iseit", 377, 209, " [?] ProtoVartija") {}

}  // namespace game
