// BestResultsWindow: the local TOP15 table, sorted from the best down; and the check of a finished
// game's result against it.
#pragma once

#include <optional>
#include <vector>

#include "core/best_results.h"
#include "game/game_dialog.h"
#include "model/round.h"

namespace game {

class BestResultsWindow : public GameDialog {  // Tbest
 public:
  explicit BestResultsWindow(Game& game);
  void applyPlainLetters() override;
  ui::Label& stumt;
  ui::Label& vieta;
  ui::Label& nick;
  ui::Label& taskai;
  Button inet;  // Label3 on Shape4
  Button exit;  // Label2 on Shape3
  ui::Label& Label3;
  ui::Label& Label2;

  std::vector<core::BestEntry> BestTable;
  // Reads user/pl.us into BestTable; false (after a message in the game's words) when the
  // file is missing, empty or damaged.
  bool LoadBestResults();
  // A finished game's result offered (the game's offerResult). Without an argument, the round's
  // result as it stands.
  void CheckBestResult(const model::Result& result);
  void CheckBestResult();
  // Asked when a result misses the table; the letter fallback strips it with the captions.
  std::string NotInTopQuestion;
  void ShowBestResults();
  void stumtClick();
};

}  // namespace game
