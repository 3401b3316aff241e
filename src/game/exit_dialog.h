// ExitDialog: asks before the game ends, and offers to save a game in progress first.
#pragma once

#include "game/game_dialog.h"

namespace game {

class ExitDialog : public GameDialog {  // Tiseit
 public:
  explicit ExitDialog(Game& game);
  void applyPlainLetters() override;
  ui::Memo& Memo1;
  ui::Label& Label2;  // the site link
  ui::Shape& Shape3;
  ui::Label& Label3;
  Button yes;   // Label4 on Shape5
  Button no;    // Label5 on Shape4
  Button save;  // Label6 on Shape6
  ui::Label& Label4;
  ui::Label& Label5;
  ui::Label& Label6;
  void TaipClick();
  void FormKeyUp(int vk);
  void FormKeyPress(char ch);

 private:
  bool placed_ = false;
};

}  // namespace game
