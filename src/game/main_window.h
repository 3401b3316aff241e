// The main window: the menu and the game screen. It shows the state of the game's model and
// forwards the player's clicks and keys to it; the model asks the player through it.
#pragma once

#include <string>

#include "core/line_list.h"
#include "game/game.h"
#include "core/save_record.h"
#include "model/round.h"
#include "ui/ui.h"

namespace game {

class MainWindow : public ui::Form {  // TForm1
 public:
  explicit MainWindow(Game& game);
  // The creation handler: game folder, configuration, question count. Separate from the
  // constructor so that a fatal message can end start-up cleanly.
  void FormCreate();

  Game& g;
  GameState& st;

  // Background, banner, logo, menu.
  ui::Shape& backgroundShape;  // Shape1
  ui::Image& bannerPicture;    // Image1
  ui::Image& Logo;
  ui::Image& menuButton1;           // b1
  ui::Image& menuButton2;           // b2
  ui::Image& menuButton3;           // b3
  ui::Image& menuButton4;           // b4
  ui::Image& menuButton5;           // b5
  ui::Image& menuButton6;           // b6
  ui::Image* menuButtons[7];        // b
  ui::Label* menuLabels[8];         // menu
  ui::Label& startLabel;            // Label2
  ui::Label& continueLabel;         // Label3
  ui::Label& bestResultsLabel;      // Label4
  ui::Label& optionsLabel;          // Label5
  ui::Label& helpLabel;             // Label6
  ui::Label& aboutLabel;            // Label7
  ui::Label& questionCountLabel;    // sk_view
  ui::Label& madeByLabel;           // aa22
  ui::Label& mailLabel;             // Label1
  ui::Label& siteLabel;             // aa33
  ui::Label& internetResultsLabel;  // inetas
  // Chrome.
  ui::Label& closeLabel;     // Label10
  ui::Label& minimiseLabel;  // Label11
  ui::Label& skinLabel;      // Aplinka
  ui::Label& backLabel;      // grizti
  ui::Label& saveLabel;      // saugot
  // Ladder and score.
  ui::Image& ladderPicture;    // taskai
  ui::Label* ladderLabels[8];  // tsk
  ui::Image& scorePicture;     // taskaj
  ui::Label& scoreLabel;       // Label9
  // Helps.
  ui::Image& helpsPicture;     // pagalbos
  ui::Image& removeHelp;       // p1
  ui::Image& removeHelpLit;    // p11
  ui::Image& skipHelp;         // p2
  ui::Image& skipHelpLit;      // p22
  ui::Label& removeHelpCount;  // liko1
  ui::Label& skipHelpCount;    // liko2
  // Question and answers.
  ui::Image& questionPicture;   // Klausimas
  ui::Label& questionLabel;     // kls
  ui::Image& answerPicture1;    // Atsakymas1
  ui::Image& answerPicture2;    // Atsakymas2
  ui::Image& answerPicture3;    // Atsakymas3
  ui::Label& answerLabel1;      // ats1
  ui::Label& answerLabel2;      // Ats2
  ui::Label& answerLabel3;      // Ats3
  ui::Image& cycleDonePicture;  // finish
  ui::Image& playAgainButton;   // pernaujas
  // The panel.
  ui::Image& panel;             // Lentele
  ui::Shape& panelButtonFrame;  // Shape
  ui::Label& panelText;         // Zodis
  ui::Label& yesLabel;          // Taip
  ui::Label& noLabel;           // Ne
  ui::Image& rightBanner;       // tBit
  ui::Image& wrongBanner;       // nBit

  ui::Timer glowTimer;     // L6T
  ui::Timer curtainTimer;  // spstart
  ui::Timer bannerTimer;   // laikyt

  core::LineList ReadmeText;  // Memo2

  // Hover glow.
  ui::Colour BaseTextColour = ui::rgb(145, 148, 167);
  ui::Colour GlowColour;
  ui::Label* GlowLabel = nullptr;
  ui::Label* LastGlowLabel = nullptr;
  int GlowSteps = 0;
  std::uint8_t glowRed = 0, glowGreen = 0, glowBlue = 0;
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
