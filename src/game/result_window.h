// ResultEntryWindow: asks the player's name for the TOP15 table, and sends a result to the
// internet results table.
#pragma once

#include "game/dialogs.h"

namespace game {

class ResultEntryWindow : public GameDialog {  // Trezultatas
 public:
  explicit ResultEntryWindow(Game& game);
  ui::Label& gerasRez;
  ui::Label& Label2;
  ui::Edit& zaidejas;
  Button gerai;     // zGerai on zGerai1
  Button atsaukti;  // zAtsaukti on zAtsaukti1
  ui::CheckBox& CheckBox1;
  ui::Label& Label3;

  // Internet-only mode hides the entry's message, the check box and its rule.
  void setInternetOnly(bool on);
  void FormShow();
  void CheckBox1Click();
  void zGeraiClick();
  std::string entryLine() const;
};

}  // namespace game
