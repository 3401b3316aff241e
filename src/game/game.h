// The running game: its state, its settings and its thirteen windows, created once in order.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "core/points.h"
#include "core/skin_colours.h"
#include "game/requests.h"
#include "model/round.h"
#include "ui/ui.h"

namespace game {

// The program entry's first step: the game's two fonts from its folder. A missing one, or one
// that cannot be drawn with, gets its message (after the program's title is set, so that the
// box carries the name) and the game goes on with the fonts the toolkit falls back to.
void CheckGameFonts(ui::App& app, const std::string& gameDir);

// The glow timer's interval; also the curtain's fade-in interval.
inline constexpr int kAnimationInterval = 20;
inline constexpr ui::Colour kLadderColour = ui::fromColourValue(1816548);  // red 228, green 183, blue 27

using model::GameState;

// Settings read from game.cfg and key.cfg.
struct Settings {
  int AlphaBlendOn = 0;
  int ExhaustedNoticeOff = 1;
  int Scale = 0;  // mastelis: the windows' scale chosen by the player; 0 automatic
  int LettersOn = 1;
  std::string SkinName = "ProtoVartija";
  std::array<int, 5> KeyCodes{};  // answer 1..3, yes/continue, no; 0 = unbound
};

// Where the game's links lead; a distribution may point them elsewhere at build time.
struct Addresses {
  std::string GameSiteAddress;
  std::string HelpPageAddress;
  std::string AuthorMailAddress;
  std::string ResultsServer;
};
Addresses DefaultAddresses();

class MainWindow;
class SplashWindow;
class SavedGamesWindow;
class BestResultsWindow;
class ResultEntryWindow;
class OptionsWindow;
class NoticeDialog;
class ExitDialog;
class QuestionsExhaustedNotice;
class SkinWindow;
class CreditsWindow;
class YesNoDialog;
class KeyCaptureWindow;

// Opens an address or file the way the desktop does; tests replace it to record the calls.
using Opener = std::function<void(const std::string& target)>;
// Starts the game's own program anew from the game folder (the options window's restart).
using Restarter = std::function<void(const std::string& gameDir)>;

struct GameOptions {
  std::string gameDir;
  std::uint32_t seed = 0;  // 0: from the clock
  Opener opener;           // empty: the platform's
  Restarter restarter;     // empty: the platform's
  std::string programDir;  // folder of the program file; empty: the running program's
  Addresses addresses = DefaultAddresses();
};

class Game : public Requests {
 public:
  Game(ui::App& app, GameOptions options);
  ~Game() override;
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // The program entry's steps after the fonts: the windows in order, the first-start options
  // window, the readme, the letter fallback. May throw ui::ProgramEnd (fatal messages).
  void start();

  ui::App& app;
  std::string gameDir;  // GameDir: the game folder, no trailing separator

 private:
  std::unique_ptr<model::RoundFiles> roundFiles_;  // before the round that reads through it

 public:
  // The game being played: its rules and state. The windows draw its view.
  model::Round round;
  Settings cfg;
  Addresses addresses;
  core::SkinColours colours;  // the active skin's colours
  ui::Colour TableColour() const;
  ui::Colour ButtonColour() const;
  ui::Colour FieldColour() const;
  std::mt19937 rng;
  // A uniformly random integer from 0 to n - 1 (0 when n < 1).
  int randomBelow(int n);

  void open(const std::string& target);  // the shell's "open"
  [[noreturn]] void restartProgram();
  // Shows a fatal message and ends the program.
  [[noreturn]] void fatal(const std::string& message);
  // A message in the platform's plain message box.
  void message(const std::string& text);

  std::string path(std::string_view relative) const;  // gameDir + "\rel" in native spelling
  std::string libraryPath() const;                    // the default skin's resource library
  std::string levelBankPath(int level) const;         // the bank of level 1..7
  std::string programDir;

  // What the windows ask of each other (requests.cpp).
  ui::Form& mainForm() override;
  void showWindow(Window which) override;
  bool askYesNo(const std::string& question) override;
  void showSecondChanceNotice() override;
  void showNotice(const std::string& text, const std::string& button) override;
  void restoreNoticeTexts() override;
  void showExhaustedNotice() override;
  void showBestResults() override;
  void offerResult(const model::Result& result) override;
  void openSavedGames(bool toSave) override;
  void continueGame(const core::SavedGame& saved) override;
  void closeCurtain() override;
  bool curtainStep() override;
  void openCurtain(int interval) override;
  void primeCurtain() override;
  void moveCurtainAlong() override;
  void openWebSite() override;
  void openAuthorMail() override;
  void openHelpPage() override;
  void openInternetResults() override;
  void applyPlainLetters() override;
  void programEnds() override;

  // The windows, for the game itself and for the tests that drive them.
  std::unique_ptr<MainWindow> mainWindow;  // form1
  std::unique_ptr<SplashWindow> splash;
  std::unique_ptr<SavedGamesWindow> savedGames;    // loadas
  std::unique_ptr<BestResultsWindow> bestResults;  // best
  std::unique_ptr<ResultEntryWindow> resultEntry;  // rezultatas
  std::unique_ptr<OptionsWindow> options;
  std::unique_ptr<NoticeDialog> notice;                       // promtas
  std::unique_ptr<ExitDialog> exitDialog;                     // iseit
  std::unique_ptr<QuestionsExhaustedNotice> exhaustedNotice;  // form9
  std::unique_ptr<SkinWindow> skinWindow;                     // skin
  std::unique_ptr<CreditsWindow> credits;                     // form12
  std::unique_ptr<YesNoDialog> yesNo;                         // diala
  std::unique_ptr<KeyCaptureWindow> keyCapture;               // klavisas

 private:
  Opener opener_;
  Restarter restarter_;
};

}  // namespace game
