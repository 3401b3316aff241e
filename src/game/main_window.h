// The main window: the menu and the game screen. It shows the state of the game's model and
// forwards the player's clicks and keys to it; the model asks the player through it.
#pragma once

#include <string>

#include "game/game.h"
#include "game/main_window_controls.h"
#include "core/save_record.h"
#include "model/round.h"
#include "ui/ui.h"

namespace game {

class MainWindow : public ui::Form,  // TForm1
                   private MainWindowControls {
 public:
  explicit MainWindow(Game& game);
  // The controls, for the skin routines that put pictures on them and for the tests that click.
  MainWindowControls& controls() { return *this; }
  const MainWindowControls& controls() const { return *this; }
  // The creation handler: game folder, configuration, question count. Separate from the
  // constructor so that a fatal message can end start-up cleanly.
  void FormCreate();


  // Hover glow.
  void StartGlow(ui::Label& label);
  void StopGlow();
  void ResetHover();
  void glowTimerFired();

  // The game screen: the round's view drawn, the player's intents forwarded.
  bool inStartPanel() const { return g.round.inStartPanel(); }
  bool inConfirmPanel() const { return g.round.inConfirmPanel(); }
  bool inLevelPanel() const { return g.round.inLevelPanel(); }
  bool answerShown(int n) const;
  void beginGame();       // builds the game screen (behind the curtain, when it is on)
  void continueGame(const core::SavedGame& saved);  // a saved game, checked already
  void ShowMenuScreen();
  void goToMenu();
  void programEnds();  // the exit dialog ends the program

  // Curtain.
  void BeginCurtain();
  void curtainTimerFired();

  // Handlers.
  void startClick();
  void continueClick();
  void bestResultsClick();
  void optionsClick();
  void aboutClick();
  void closeClick();
  void answerClick(int n);
  void yesClick();
  void noClick();
  void bannerTimerFired();
  void playAgainClick();
  void backClick();
  void saveClick();
  void internetResultsClick();
  void removeHelpClick();
  void skipHelpClick();
  void FormKeyUp(int vk);
  // Ctrl with + or - makes every window one step larger or smaller and stores the choice.
  void FormKeyDown(int vk);
  void ChangeScale(int step);
  bool FormCloseQuery();
  void moveSplashAlong();

  void wireHandlers();
  void ApplyMenuColours();
  void applyPlainLetters();  // the letter fallback on the menu's and the chrome's captions

 private:
  Game& g;

  // Hover glow.
  ui::Colour BaseTextColour = kBaseTextColour;
  ui::Colour GlowColour;
  ui::Label* GlowLabel = nullptr;
  ui::Label* LastGlowLabel = nullptr;
  int GlowSteps = 0;
  std::uint8_t glowRed = 0, glowGreen = 0, glowBlue = 0;

  // Runs one intent of the player on the round and draws what it answers; a round that cannot
  // go on ends the program with its message.
  template <class Intent>
  void act(Intent intent);
  void draw(const model::RoundView& v);
  void actOnEvents(const model::RoundView& v);
  void layOutGameScreen();
  void placePanel(model::PanelMode mode);
  void setPlayText(ui::Label& label, const std::string& text);  // the letter fallback for play texts
  void showAnswer(int n, bool on);

  int scaleKey_ = 0;  // the key of the last scale shortcut: its release answers nothing
};

}  // namespace game
