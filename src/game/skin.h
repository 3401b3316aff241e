// The skin routines: the active skin's bitmaps and colours onto the main window and the splash.
#pragma once

#include "game/game.h"

namespace game {

void ApplySkin(Game& g);
void LoadSkinColours(Game& g);
void AlignMenuButtons(Game& g);
// After the skin: the banner from the splash's picture, the menu aligned, the main window shown.
void ShowSkinnedMainWindow(Game& g);

}  // namespace game
