// SplashWindow: the splash at start-up, and afterwards the curtain that fades between menu and game.
#pragma once

#include "game/game.h"
#include "ui/ui.h"

namespace game {

class SplashWindow : public ui::Form {  // TSplash
 public:
  explicit SplashWindow(Game& game);
  // The creation steps: skin, banner copy, menu alignment, the main window shown, start-up fade.
  void FormCreate();
  Game& g;
  ui::Shape& Shape1;
  ui::Image& image1;
  ui::Label& Kraunasi;
  ui::Timer Timer1;
  void Timer1Timer();
};

}  // namespace game
