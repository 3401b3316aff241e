// A small game folder whose answers the test knows, and the whole game running headless on
// it with a manual clock, driven by the headless game (headless/headless_game.h).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/main_window.h"
#include "../support/test_files.h"
#include "headless_game.h"
#include "ui/ui.h"

namespace gametest {

namespace fs = std::filesystem;

// Writes bank files whose every question reads "L<level>Q<index>" (padded to the length the
// checks need) with the correct answer (index % 3) + 1 and answers "L<level>Q<index>A<n>".
void writeBank(const fs::path& gameDir, int level, int lines);
using testfiles::readFile;
using testfiles::writeFile;

struct FolderOptions {
  int bankLines = 12;
  std::string gameCfg = "rodyti_lnt=0\r\nskin=ProtoVartija\r\nalphablend=0\r\n";
  bool readme = true;  // skaityk.txt present: not a first start
  std::string keyCfg;  // empty: no key.cfg
};

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  void makeFolder(const FolderOptions& o);
  // Creates the game (windows in order) on the folder; false when start-up ended the program.
  bool startGame(std::uint32_t seed = 7);

  game::MainWindow& f() { return *game->mainWindow; }
  game::GameState& st() { return game->round.state(); }
  // The question on screen: its bank index, read from the question text.
  int shownIndex() { return driver_.shownIndex(); }
  int correctOfShown() { return driver_.correctOfShown(); }
  // Picks answer n and confirms it with the panel's Taip; then lets the banner time pass.
  void answer(int n) { driver_.answer(n); }
  void answerRight() { driver_.answerRight(); }
  void answerWrong() { driver_.answerWrong(); }  // a wrong answer still on screen
  void pressStart() { driver_.pressStart(); }        // "Pradėti žaidimą" and the start panel's button
  void continueLevel() { driver_.continueLevel(); }  // "Tęsti žaidimą" on the level message
  // The next time `window` shows modally, `button` is clicked on it.
  void clickWhenShown(ui::Form& window, ui::Control& button);
  // The next yes/no question is answered "Taip" or "Ne".
  void answerNextQuestion(bool yes);
  std::vector<std::string> usedMarks(int level);
  void screenshot(const std::string& name);

 private:
  robust::HeadlessGame driver_;

 protected:
  fs::path dir;
  fs::path programDir;  // the program file's folder; empty: the game folder itself
  // The usable screen area the game starts on (headless, it reports this).
  int screenWidth = 1024, screenHeight = 768;
  std::unique_ptr<ui::App>& app = driver_.appHolder();
  std::unique_ptr<game::Game>& game = driver_.gameHolder();
  std::vector<std::string>& opened = driver_.opened;
  bool& platformOpener = driver_.platformOpener;  // true: addresses go to the desktop's opener
  std::vector<std::string>& messages = driver_.messages;      // every message box, plain or error
  std::vector<std::string>& errorBoxes = driver_.errorBoxes;  // those shown in the error box
  std::vector<std::string>& restarts = driver_.restarts;
  // Answers for modal windows, tried in order; an answer that handles its window is used up.
  std::vector<std::function<bool(ui::Form&)>> modalAnswers;
};

}  // namespace gametest
