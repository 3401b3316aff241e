#include "game/saved_games_window.h"

#include "core/cp1257.h"

namespace game {

TLoadas::TLoadas(Game& game) : GameDialog(game, "Loadas", 273, 217, core::cp(" [?] Išsaugoti žaidimą")) {}

void TLoadas::openToSave() {}
void TLoadas::openToContinue() {}

}  // namespace game
