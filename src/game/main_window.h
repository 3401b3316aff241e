// TForm1: the main window. It holds the menu, the game screen and the engine's working data,
// and runs the whole game flow in its handlers.
#pragma once

#include <set>
#include <string>

#include "core/line_list.h"
#include "game/game.h"
#include "model/flow.h"
#include "model/helps.h"
#include "model/used_questions.h"
#include "ui/ui.h"

namespace game {

class TForm1 : public ui::Form, private model::UsedQuestions::Listener, private model::Player {
 public:
  explicit TForm1(Game& game);
  // The creation handler: game folder, configuration, question count. Separate from the
  // constructor so that a fatal message can end start-up cleanly.
  void FormCreate();

  Game& g;
  GameState& st;

  // Background, banner, logo, menu.
  ui::Shape& Shape1;
  ui::Image& Image1;
  ui::Image& Logo;
  ui::Image& b1;
  ui::Image& b2;
  ui::Image& b3;
  ui::Image& b4;
  ui::Image& b5;
  ui::Image& b6;
  ui::Image* b[7];        // b[1]..b[6]
  ui::Label *menu[8];     // menu[2]..menu[7] are Label2..Label7
  ui::Label& Label2;
  ui::Label& Label3;
  ui::Label& Label4;
  ui::Label& Label5;
  ui::Label& Label6;
  ui::Label& Label7;
  ui::Label& sk_view;
  ui::Label& aa22;
  ui::Label& Label1;
  ui::Label& aa33;
  ui::Label& inetas;
  // Chrome.
  ui::Label& Label10;  // close
  ui::Label& Label11;  // minimise
  ui::Label& Aplinka;
  ui::Label& grizti;
  ui::Label& saugot;
  // Ladder and score.
  ui::Image& taskai;
  ui::Label *tsk[8];  // tsk[1]..tsk[7]
  ui::Image& taskaj;
  ui::Label& Label9;
  // Helps.
  ui::Image& pagalbos;
  ui::Image& p1;
  ui::Image& p11;
  ui::Image& p2;
  ui::Image& p22;
  ui::Label& liko1;
  ui::Label& liko2;
  // Question and answers.
  ui::Image& Klausimas;
  ui::Label& kls;
  ui::Image& Atsakymas1;
  ui::Image& Atsakymas2;
  ui::Image& Atsakymas3;
  ui::Label& ats1;
  ui::Label& Ats2;
  ui::Label& Ats3;
  ui::Image& finish;
  ui::Image& pernaujas;
  // The panel.
  ui::Image& Lentele;
  ui::Shape& Shape;
  ui::Label& Zodis;
  ui::Label& Taip;
  ui::Label& Ne;
  ui::Image& tBit;
  ui::Image& nBit;

  ui::Timer L6T;
  ui::Timer spstart;
  ui::Timer laikyt;

  // The hidden data holders.
  core::LineList LevelBank;       // Memo1
  model::UsedQuestions used{st, *this};  // User
  core::LineList ConfirmPhrases;  // klausimai
  core::LineList ReadmeText;      // Memo2
  std::string LineHolder;         // Label8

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
  void L6TTimer();

  // Links.
  void OpenWebSite();
  void OpenAuthorMail();
  void OpenHelpPage();

  // Scoring.
  void AwardAnswer();
  void colourLadder(int highlight, int unhighlight);
  void showTotal();

  // Question files and drawing.
  void LoadLevelBank(const std::string& fullPath);
  void CheckLevelBank(int level);
  void DrawNextQuestion();
  void DrawAtLevelStart();
  void ShowQuestion();
  void giveBackPreDrawn();  // mark the pre-drawn question not asked and save the marks
  void saveUsedMarks();
  void loadUsedMarks(const std::string& relative);

  // Game flow.
  bool inStartPanel() const { return panel_ == model::PanelMode::Start; }
  bool inConfirmPanel() const { return panel_ == model::PanelMode::Confirm; }
  bool inLevelPanel() const { return panel_ == model::PanelMode::Level; }
  void placePanel(model::PanelMode mode);
  std::string confirmationPhrase();
  void setPlayText(ui::Label& label, const std::string& text);  // the letter fallback for play texts
  void SetUpGameScreen();
  void PrepareConfirmPanel();
  void ShowConfirmPanel();
  void ShowLevelPanel();
  void ShowAnswerResult();
  void AfterCorrectAnswer();
  void AdvanceLevel();
  void AfterWrongAnswer();
  void StartNewGame();
  void ShowMenuScreen();
  void goToMenu();
  bool SkipHelpAvailable() const { return p2.visible; }
  void showAnswer(int n, bool on);
  bool answerShown(int n) const;
  model::ShownAnswers shownAnswers() const;
  void hideGameScreen();

  // Curtain.
  void BeginCurtain();
  void PrimeCurtain();
  void spstartTimer();

  // Handlers.
  void Label2Click();
  void Label3Click();
  void Label4Click();
  void Label5Click();
  void Label7Click();
  void Label10Click();
  void answerClick(int n);
  void TaipClick();
  void NeClick();
  void laikytTimer();
  void pernaujasClick();
  void Label13Click();
  void saugotClick();
  void inetasClick();
  void p11Click();
  void p22Click();
  void FormKeyUp(int vk);
  // Ctrl with + or - makes every window one step larger or smaller and stores the choice.
  void FormKeyDown(int vk);
  void ChangeScale(int step);
  bool FormCloseQuery();
  void moveSplashAlong();

  void wireHandlers();
  void ApplyMenuColours();

 private:
  // The used-question memory's surroundings: its file, its notice, the game's dice.
  void marksChanged() override;
  void allQuestionsAsked() override;
  int randomBelow(int n) override;
  // What the game asks and tells the player.
  bool askYesNo(const std::string& question) override;
  void tellWrongAnswer() override;
  void tellSecondChance() override;
  void offerBestResults() override;

  model::PanelMode panel_ = model::PanelMode::Start;
  int showDepth_ = 0;
  int scaleKey_ = 0;  // the key of the last scale shortcut: its release answers nothing
  std::set<std::string> unsavedMarks_;  // marks files the player was told could not be saved
};

}  // namespace game
