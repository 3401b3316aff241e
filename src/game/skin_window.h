// SkinWindow: the player picks the game's look from the installed skins.
#pragma once

#include "game/game_dialog.h"

namespace game {

class SkinWindow : public GameDialog {  // TSKIN
 public:
  explicit SkinWindow(Game& game);
  void applyPlainLetters() override;
  ui::ListBox& skinb;
  Button gerai;     // Label4 on Shape5
  Button atsaukti;  // Label2 on Shape3
  ui::Label& Label4;
  ui::Label& Label2;
  void GeraiClick();

 private:
  bool placed_ = false;
};

}  // namespace game
