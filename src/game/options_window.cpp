#include "game/options_window.h"

#include "core/cp1257.h"

namespace game {

Toptions::Toptions(Game& game) : GameDialog(game, "options", 513, 273, core::cp(" [?] Parametrų nustatymai")) {
  Label1.onClick = [this] { hide(); };
}
void Toptions::GeraiClick() { hide(); }

Tklavisas::Tklavisas(Game& game) : GameDialog(game, "klavisas", 225, 49, core::cp(" [?] Klavišo pasirinkimas")) {}

void ApplyPlainCaptions(Game&) {}

}  // namespace game
