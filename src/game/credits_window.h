// CreditsWindow: who made the game, its site, thanks to the contributors, and a small animation.
#pragma once

#include "game/game_dialog.h"
#include "ui/animate.h"

namespace game {

class CreditsWindow : public GameDialog {  // TForm12
 public:
  explicit CreditsWindow(Game& game);
  void applyPlainLetters() override;

  ui::Shape& Shape3;  // upper panel
  ui::Label& Label3;
  ui::Animate& Animate1;
  ui::Label& Label4;  // the maker and the mail address
  ui::Label& Label5;
  ui::Label& Label18;
  ui::Label& Label19;  // the site
  ui::Label& Label21;
  ui::Label& Label22;  // the mail address
  ui::Shape& Shape4;   // lower panel
  ui::Label& Label6;
  Button thanks;  // Label2 on Shape6
  Button ok;      // Label20 on Shape5
  ui::Label& Label2;
  ui::Label& Label20;

  // The animation's path in the game folder.
  std::string AnimationPath() const;

 private:
  void FormShow();
  bool clipErrorTold_ = false;  // a clip that cannot be played is reported once a run
};

}  // namespace game
