// The whole game on a small folder whose answers we know, running headless with a manual clock
// and answering its modal windows by itself. The one driver of the game: the scenario tests'
// fixture wraps it, and the soak run and the game-level robustness tests use it as it is.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/main_window.h"
#include "ui/ui.h"

namespace robust {

struct FolderLayout {
  int level1Lines = 12;
  int otherLines = 41;  // the level check wants at least 40
  // An empty skin name with a skins folder present: no pictures, no resource library needed.
  std::string gameCfg = "rodyti_lnt=1\r\nskin=\r\nalphablend=0\r\n";
  bool readme = true;  // not a first start
};

// Banks whose questions read "L<level>Q<index>" with the correct answer index % 3 + 1, the
// phrases, a 15-line results table, game.cfg, the readme and the fonts (linked, not copied).
void WriteGameFolder(const std::string& dir, const FolderLayout& layout = {});

class HeadlessGame {
 public:
  explicit HeadlessGame(std::string dir = {}, std::uint32_t seed = 7);
  ~HeadlessGame();

  // False when start-up ended the program (a fatal message).
  bool start();
  void setFolder(std::string dir) { dir_ = std::move(dir); }
  std::uint32_t seed;
  std::string programDir;  // the program file's folder; empty: the game folder itself
  int screenWidth = 1024, screenHeight = 768;  // the usable screen area it reports

  ui::App& app() { return *app_; }
  game::Game& game() { return *game_; }
  // The owners themselves, for a fixture that ends and starts the game within a test.
  std::unique_ptr<ui::App>& appHolder() { return app_; }
  std::unique_ptr<game::Game>& gameHolder() { return game_; }
  game::MainWindow& f() { return *game_->mainWindow; }
  game::GameState& st() { return game_->round.state(); }

  int shownIndex();       // bank index of the question on screen
  int correctOfShown() { return shownIndex() % 3 + 1; }
  void answer(int n);     // pick, confirm with Taip, let the banner time pass
  void answerRight() { answer(correctOfShown()); }
  void answerWrong();     // a wrong answer that is still shown
  void pressStart();      // "Pradėti žaidimą" on the menu, then the start panel's button
  void continueLevel();   // "Tęsti žaidimą" on the level message

  // How the modal windows are answered: the yes/no dialog, and the name for the results table.
  // Without autoAnswer only onModal answers them.
  bool autoAnswer = true;
  bool yesToQuestions = false;
  std::string playerName = "Bandytojas";
  // Every message box and error box, in order; the error boxes also on their own.
  std::vector<std::string> messages;
  std::vector<std::string> errorBoxes;
  // The game folders a restart was asked for.
  std::vector<std::string> restarts;
  // Links handed to the browser.
  std::vector<std::string> opened;
  bool platformOpener = false;  // true: addresses go to the desktop's opener, not to `opened`
  // Optional extra answerer, tried before the built-in ones; true when it handled the form.
  std::function<bool(ui::Form&)> onModal;

 private:
  void answerModal(ui::Form& form);
  std::string dir_;
  std::unique_ptr<ui::App> app_;
  std::unique_ptr<game::Game> game_;
};

}  // namespace robust
