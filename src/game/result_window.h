// ResultEntryWindow: asks the player's name for the TOP15 table, and sends a result to the
// internet results table.
#pragma once

#include "game/game_dialog.h"
#include "model/round.h"

namespace game {

class ResultEntryWindow : public GameDialog {  // Trezultatas
 public:
  explicit ResultEntryWindow(Game& game);
  void applyPlainLetters() override;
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
  // The result the window offers, and the table line it replaces (-1 for internet only).
  void setResult(const model::Result& result, int entryIndex);

 private:
  model::Result result_;
  int entryIndex_ = -1;
};

}  // namespace game
