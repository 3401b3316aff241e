#include "game/main_window.h"

#include <algorithm>
#include <string>

#include "core/cp1257.h"
#include "core/files.h"
#include "core/game_config.h"
#include "core/question.h"
#include "core/readme.h"
#include "core/token.h"
#include "game/best_results_window.h"
#include "game/credits_window.h"
#include "game/exit_dialog.h"
#include "game/options_window.h"
#include "game/saved_games_window.h"
#include "game/skin_window.h"
#include "game/splash.h"
#include "game/widgets.h"

namespace game {

namespace {

constexpr ui::Colour kChromeGrey = ui::rgb(177, 177, 177);
constexpr ui::Colour kLinkColour = ui::rgb(126, 129, 150);
constexpr ui::Colour kYesNoHover = ui::fromColourValue(2738428);
constexpr int kGlowStepLimit = 9;

ui::Label& menuLabel(ui::Form& f, const char* name, const char* caption, int l, int t, int w, int h) {
  auto& lab = addBoxLabel(f, name, core::cp(caption), l, t, w, h, ui::rgb(145, 148, 167), false);
  lab.alignment = ui::Align::Center;
  lab.font.height = 11;
  return lab;
}

ui::Label& linkLabel(ui::Form& f, const char* name, const std::string& caption, int l, int t, int w, int h,
                     ui::Align align) {
  auto& lab = addBoxLabel(f, name, caption, l, t, w, h, kLinkColour, false);
  lab.font.height = 12;
  lab.alignment = align;
  lab.cursor = ui::Cursor::Hand;
  return lab;
}

// The chrome's words stand in boxes of their own, so that another font (a damaged Tahoma's
// fallback) can neither move them nor lay one over its neighbour.
ui::Label& chromeLabel(ui::Form& f, const char* name, const char* caption, int l, int t, int w) {
  auto& lab = addBoxLabel(f, name, core::cp(caption), l, t, w, 13, kChromeGrey, false);
  lab.font.height = 9;
  lab.font.face = ui::FontFace::Tahoma;
  lab.cursor = ui::Cursor::Hand;
  return lab;
}

}  // namespace

MainWindow::MainWindow(Game& game)
    : ui::Form(game.app, "Form1"),
      g(game),
      st(game.st),
      backgroundShape(addShape(*this, "Shape1", 0, 0, 640, 480)),
      bannerPicture(add<ui::Image>("Image1")),
      Logo(add<ui::Image>("Logo")),
      menuButton1(add<ui::Image>("b1")),
      menuButton2(add<ui::Image>("b2")),
      menuButton3(add<ui::Image>("b3")),
      menuButton4(add<ui::Image>("b4")),
      menuButton5(add<ui::Image>("b5")),
      menuButton6(add<ui::Image>("b6")),
      startLabel(menuLabel(*this, "Label2", "Pradėti žaidimą", 400, 149, 217, 19)),
      continueLabel(menuLabel(*this, "Label3", "Tęsti žaidimą", 424, 180, 193, 20)),
      bestResultsLabel(menuLabel(*this, "Label4", "Geriausi rezultatai", 448, 212, 169, 20)),
      optionsLabel(menuLabel(*this, "Label5", "Parametrai", 472, 243, 145, 20)),
      helpLabel(menuLabel(*this, "Label6", "Pagalba", 488, 275, 129, 20)),
      aboutLabel(menuLabel(*this, "Label7", "Apie", 504, 306, 105, 15)),
      questionCountLabel(
          addBoxLabel(*this, "sk_view", core::cp("Klausimai: nerasta"), 19, 422, 300, 13, kLinkColour, false)),
      madeByLabel(
          linkLabel(*this, "aa22", core::cp("Sukūrė ProtoVartijos komanda"), 416, 439, 201, 19, ui::Align::Right)),
      mailLabel(linkLabel(*this, "Label1", "E-mail: " + game.addresses.AuthorMailAddress, 472, 422, 145, 19,
                          ui::Align::Right)),
      siteLabel(linkLabel(*this, "aa33", core::cp("ProtoVartijos svetainė: ") + game.addresses.GameSiteAddress, 346,
                          454, 270, 13, ui::Align::Right)),
      internetResultsLabel(
          linkLabel(*this, "inetas", core::cp("Geriausi rezultatai internete"), 19, 454, 278, 13, ui::Align::Left)),
      closeLabel(addBoxLabel(*this, "Label10", " x", 624, 0, 18, 17, ui::clSilver, false)),
      minimiseLabel(addBoxLabel(*this, "Label11", "  _", 610, -2, 15, 13, kChromeGrey, false)),
      skinLabel(chromeLabel(*this, "Aplinka", "Aplinka", 576, 3, 32)),
      backLabel(chromeLabel(*this, "grizti", "Grįžti", 496, 3, 30)),
      saveLabel(chromeLabel(*this, "saugot", "Išsaugoti", 528, 3, 46)),
      ladderPicture(add<ui::Image>("taskai")),
      scorePicture(add<ui::Image>("taskaj")),
      scoreLabel(add<ui::Label>("Label9")),
      helpsPicture(add<ui::Image>("pagalbos")),
      removeHelp(add<ui::Image>("p1")),
      removeHelpLit(add<ui::Image>("p11")),
      skipHelp(add<ui::Image>("p2")),
      skipHelpLit(add<ui::Image>("p22")),
      removeHelpCount(addBoxLabel(*this, "liko1", "liko: 3", 0, 0, 32, 13, ui::rgb(145, 148, 167), false)),
      skipHelpCount(addBoxLabel(*this, "liko2", "liko: 1", 0, 0, 32, 13, ui::rgb(145, 148, 167), false)),
      questionPicture(add<ui::Image>("Klausimas")),
      questionLabel(addBoxLabel(*this, "kls", "", 45, 393, 550, 34, ui::rgb(145, 148, 167), true)),
      answerPicture1(add<ui::Image>("Atsakymas1")),
      answerPicture2(add<ui::Image>("Atsakymas2")),
      answerPicture3(add<ui::Image>("Atsakymas3")),
      answerLabel1(addBoxLabel(*this, "ats1", "", 65, 428, 250, 16, ui::rgb(145, 148, 167), false)),
      answerLabel2(addBoxLabel(*this, "Ats2", "", 327, 428, 250, 16, ui::rgb(145, 148, 167), false)),
      answerLabel3(addBoxLabel(*this, "Ats3", "", 190, 452, 250, 16, ui::rgb(145, 148, 167), false)),
      cycleDonePicture(add<ui::Image>("finish")),
      playAgainButton(add<ui::Image>("pernaujas")),
      panel(add<ui::Image>("Lentele")),
      panelButtonFrame(addShape(*this, "Shape", 282, 421, 120, 19)),
      panelText(addBoxLabel(*this, "Zodis", "", 174, 391, 300, 30, ui::rgb(145, 148, 167), true)),
      // Sized by the panel's mode (placePanel), never by the font that draws them.
      yesLabel(addBoxLabel(*this, "Taip", core::cp("Pradėti žaidimą"), 295, 423, 100, 13, ui::rgb(145, 148, 167), false)),
      noLabel(addBoxLabel(*this, "Ne", "Ne", 349, 423, 30, 13, ui::rgb(145, 148, 167), false)),
      rightBanner(add<ui::Image>("tBit")),
      wrongBanner(add<ui::Image>("nBit")),
      glowTimer(game.app),
      curtainTimer(game.app),
      bannerTimer(game.app) {
  caption = "ProtoVartija 2.04";
  width = 640;
  height = 480;
  colour = ui::clKeyGreen;
  transparentColorKey = ui::clKeyGreen;
  backgroundShape.brush = g.TableColour();
  // Until a game set-up reads klausimai.txt, and when that file is missing, these phrases stand.
  ConfirmPhrases.append("klausimai");
  ConfirmPhrases.append(core::cp("Ar tai paskutinis jūsų žodis?"));
  ReadmeText = core::ReadmeText();
  ui::Label* const ms[8] = {nullptr,           nullptr,       &startLabel, &continueLabel,
                            &bestResultsLabel, &optionsLabel, &helpLabel,  &aboutLabel};
  for (int k = 0; k <= 7; ++k) menuLabels[k] = ms[k];
  ui::Image* const bs[7] = {nullptr,      &menuButton1, &menuButton2, &menuButton3,
                            &menuButton4, &menuButton5, &menuButton6};
  for (int k = 0; k <= 6; ++k) menuButtons[k] = bs[k];
  // Each menu background lies 5 pixels above its label; AlignMenuButtons sets the left edges.
  for (int k = 1; k <= 6; ++k) menuButtons[k]->setPos(400, menuLabels[k + 1]->top - 5);

  closeLabel.font.height = 12;
  minimiseLabel.font.height = 11;
  for (ui::Label* l : {&closeLabel, &minimiseLabel}) l->cursor = ui::Cursor::Hand;

  // The score and ladder texts lie on the skin's score panel and ladder pictures.
  scoreLabel.font.colour = ui::rgb(228, 183, 27);
  scoreLabel.font.height = 13;
  scoreLabel.font.bold = true;
  scoreLabel.autoSize = false;
  scoreLabel.alignment = ui::Align::Right;
  scoreLabel.setBounds(530, 96, 88, 16);
  scoreLabel.setCaption("1234567");
  ladderLabels[0] = nullptr;
  static const char* const steps[] = {"", "1", "10", "100", "1000", "10000", "100000", "1000000"};
  for (int k = 1; k <= 7; ++k) {
    auto& l = addBoxLabel(*this, "tsk" + std::to_string(k), steps[k], 550, 140 + (7 - k) * 24, 66, 14,
                          kLadderColour, false);
    l.alignment = ui::Align::Right;
    l.font.bold = true;
    ladderLabels[k] = &l;
  }
  for (ui::Label* l : {&questionLabel, &answerLabel1, &answerLabel2, &answerLabel3, &panelText})
    l->alignment = ui::Align::Center;
  panelText.alignment = ui::Align::Center;
  yesLabel.cursor = ui::Cursor::Hand;
  noLabel.cursor = ui::Cursor::Hand;
  for (ui::Label* l : {&answerLabel1, &answerLabel2, &answerLabel3}) l->cursor = ui::Cursor::Hand;
  for (ui::Image* i : {&removeHelpLit, &skipHelpLit, &playAgainButton}) i->cursor = ui::Cursor::Hand;
  for (ui::Label* l : {&madeByLabel, &mailLabel, &siteLabel, &internetResultsLabel, &closeLabel, &minimiseLabel})
    l->cursor = ui::Cursor::Hand;

  // Ladder, score and finish places, fitted to the default skin's pictures.
  ladderPicture.setPos(520, 124);
  scorePicture.setPos(500, 88);
  cycleDonePicture.setPos(150, 290);
  playAgainButton.setPos(245, 410);
  rightBanner.setPos(170, 290);
  wrongBanner.setPos(170, 290);
  Logo.setPos(16, 112);
  panel.setPos(150, 375);

  // Everything of the game screen starts hidden; the menu shows.
  for (ui::Control* c : std::initializer_list<ui::Control*>{
           &backLabel,       &saveLabel,     &ladderPicture,    &scorePicture,    &scoreLabel,      &helpsPicture,
           &removeHelp,      &removeHelpLit, &skipHelp,         &skipHelpLit,     &removeHelpCount, &skipHelpCount,
           &questionPicture, &questionLabel, &answerPicture1,   &answerPicture2,  &answerPicture3,  &answerLabel1,
           &answerLabel2,    &answerLabel3,  &cycleDonePicture, &playAgainButton, &panel,           &panelButtonFrame,
           &panelText,       &yesLabel,      &noLabel,          &rightBanner,     &wrongBanner})
    c->visible = false;
  for (int k = 1; k <= 7; ++k) ladderLabels[k]->visible = false;

  wireHandlers();
}

void MainWindow::wireHandlers() {
  for (int k = 2; k <= 7; ++k) {
    ui::Label* l = menuLabels[k];
    l->onMouseMove = [this, l](int, int) { StartGlow(*l); };
  }
  startLabel.onClick = [this] { startClick(); };
  continueLabel.onClick = [this] { continueClick(); };
  bestResultsLabel.onClick = [this] { bestResultsClick(); };
  optionsLabel.onClick = [this] { optionsClick(); };
  helpLabel.onClick = [this] { OpenHelpPage(); };
  aboutLabel.onClick = [this] { aboutClick(); };
  closeLabel.onClick = [this] { closeClick(); };
  minimiseLabel.onClick = [this] { app().minimize(); };
  skinLabel.onClick = [this] { g.skinWindow->showModal(); };
  madeByLabel.onClick = [this] { OpenAuthorMail(); };
  mailLabel.onClick = [this] { OpenAuthorMail(); };
  siteLabel.onClick = [this] { OpenWebSite(); };
  internetResultsLabel.onClick = [this] { internetResultsClick(); };
  scorePicture.onClick = [this] { bestResultsClick(); };
  scoreLabel.onClick = [this] { bestResultsClick(); };
  backLabel.onClick = [this] { backClick(); };
  saveLabel.onClick = [this] { saveClick(); };

  ui::Label* answers[3] = {&answerLabel1, &answerLabel2, &answerLabel3};
  for (int n = 1; n <= 3; ++n) {
    ui::Label* l = answers[n - 1];
    l->onClick = [this, n] { answerClick(n); };
    l->onMouseMove = [this, l](int, int) {
      if (!panel.visible) StartGlow(*l);
    };
  }
  yesLabel.onClick = [this] { yesClick(); };
  noLabel.onClick = [this] { noClick(); };
  yesLabel.onMouseMove = [this](int, int) {
    yesLabel.font.colour = kYesNoHover;
    noLabel.font.colour = BaseTextColour;
  };
  noLabel.onMouseMove = [this](int, int) {
    noLabel.font.colour = kYesNoHover;
    yesLabel.font.colour = BaseTextColour;
  };
  playAgainButton.onClick = [this] { playAgainClick(); };
  removeHelpLit.onClick = [this] { removeHelpClick(); };
  skipHelpLit.onClick = [this] { skipHelpClick(); };
  // The helps light up only while the game runs: no panel up and the game not lost.
  removeHelp.onMouseMove = [this](int, int) {
    if (!panel.visible && !st.GameOver) removeHelpLit.visible = true;
  };
  skipHelp.onMouseMove = [this](int, int) {
    if (!panel.visible && !st.GameOver) skipHelpLit.visible = true;
  };

  for (ui::Control* c : std::initializer_list<ui::Control*>{
           &bannerPicture, &Logo, &questionPicture, &questionLabel, &ladderPicture, &helpsPicture, &panelText,
           &backgroundShape, &panel, &madeByLabel, &mailLabel, &siteLabel, &internetResultsLabel})
    c->onMouseMove = [this](int, int) { ResetHover(); };
  for (int k = 1; k <= 7; ++k) ladderLabels[k]->onMouseMove = [this](int, int) { ResetHover(); };

  for (ui::Control* c :
       std::initializer_list<ui::Control*>{&backgroundShape, &bannerPicture, &Logo, &ladderPicture, &helpsPicture}) {
    c->onMouseDown = [this](int, int, int) { beginMoveDrag(); };
    c->onMouseUp = [this](int, int, int) { moveSplashAlong(); };
  }
  onMoved = [this] { moveSplashAlong(); };
  onCloseQuery = [this] { return FormCloseQuery(); };
  onKeyUp = [this](int vk) { FormKeyUp(vk); };
  onKeyDown = [this](int vk) { FormKeyDown(vk); };

  glowTimer.onTimer = [this] { glowTimerFired(); };
  curtainTimer.onTimer = [this] { curtainTimerFired(); };
  bannerTimer.onTimer = [this] { bannerTimerFired(); };
}

void MainWindow::FormCreate() {
  BaseTextColour = ui::rgb(145, 148, 167);
  GlowLabel = &answerLabel1;
  width = backgroundShape.width;
  height = backgroundShape.height;
  try {
    core::GameConfig c;
    c.lettersOn = g.cfg.LettersOn;
    struct Apply {
      core::GameConfig& c;
      Settings& s;
      ~Apply() {
        s.AlphaBlendOn = c.alphaBlendOn;
        s.ExhaustedNoticeOff = c.exhaustedNoticeOff;
        s.SkinName = c.skinName;
        s.LettersOn = c.lettersOn;
        s.Scale = c.scale;
      }
    } apply{c, g.cfg};
    core::ReadGameConfig(g.path("\\game.cfg"), c);
  } catch (const std::exception& e) {
    // A broken configuration ends this handler at the read, as it always has; the window is
    // still created and start-up goes on with what was read.
    app().showError(e.what());
    return;
  }
  st.Help1Left = 3;
  ApplyMenuColours();
  core::StartupValidation v = core::ValidateQuestionFiles(st.GameDir);
  if (!v.ok) g.fatal(v.line1 + "\n" + v.line2);
  questionCountLabel.setCaption(core::cp("Klausimų žaidime: ") + std::to_string(v.total));
}

void MainWindow::ApplyMenuColours() {
  for (int k = 2; k <= 7; ++k) menuLabels[k]->font.colour = BaseTextColour;
}

// ---- Hover glow --------------------------------------------------------------------------

void MainWindow::StartGlow(ui::Label& label) {
  if (&label != LastGlowLabel) {
    ResetHover();
    LastGlowLabel = &label;
  }
  GlowLabel = &label;
  glowTimer.setInterval(kAnimationInterval);
}

void MainWindow::glowTimerFired() {
  BaseTextColour = ui::rgb(145, 148, 167);
  if (GlowSteps > kGlowStepLimit) {
    glowTimer.setInterval(0);
    return;
  }
  glowRed = static_cast<std::uint8_t>(glowRed + 11);
  glowGreen = static_cast<std::uint8_t>(glowGreen + 6);
  glowBlue = static_cast<std::uint8_t>(glowBlue + 8);
  ++GlowSteps;
  GlowColour = ui::rgb((145 + glowRed) & 0xFF, (148 + glowGreen) & 0xFF, (167 - glowBlue) & 0xFF);
  if (GlowLabel) GlowLabel->font.colour = GlowColour;
}

void MainWindow::StopGlow() {
  GlowSteps = 0;
  glowRed = glowGreen = glowBlue = 0;
  glowTimer.setInterval(0);
  if (GlowLabel) GlowLabel->font.colour = BaseTextColour;
}

void MainWindow::ResetHover() {
  removeHelpLit.visible = false;
  skipHelpLit.visible = false;
  if (!panel.visible) {
    StopGlow();
  } else {
    yesLabel.font.colour = BaseTextColour;
    noLabel.font.colour = BaseTextColour;
  }
}

// ---- Links and menu ------------------------------------------------------------------------

void MainWindow::OpenWebSite() { g.open(g.addresses.GameSiteAddress); }
void MainWindow::OpenAuthorMail() { g.open("mailto: " + g.addresses.AuthorMailAddress + "?subject=ProtoVartija"); }
void MainWindow::OpenHelpPage() { g.open(g.addresses.HelpPageAddress); }

void MainWindow::continueClick() { g.savedGames->openToContinue(); }

void MainWindow::bestResultsClick() { g.bestResults->ShowBestResults(); }

void MainWindow::optionsClick() {
  g.options->showModal();
  g.options->centreOver(*this);
}

void MainWindow::aboutClick() {
  g.credits->centreOver(*this);
  g.credits->showModal();
}

void MainWindow::closeClick() {
  g.exitDialog->centreOver(*this);
  g.exitDialog->showModal();
}

bool MainWindow::FormCloseQuery() {
  g.exitDialog->showModal();
  return false;
}

void MainWindow::saveClick() { g.savedGames->openToSave(); }

void MainWindow::internetResultsClick() { g.open(core::InternetTableAddress(g.addresses.ResultsServer)); }

void MainWindow::moveSplashAlong() { g.splash->setPosition(left, top); }

void MainWindow::FormKeyDown(int vk) {
  // The "+" key of the main block ("=" unshifted) and of the keypad; "-" likewise.
  const int step = (vk == 187 || vk == 107) ? 1 : (vk == 189 || vk == 109) ? -1 : 0;
  if (step == 0 || !app().ctrlDown()) return;
  scaleKey_ = vk;
  ChangeScale(step);
}

void MainWindow::ChangeScale(int step) {
  // A step up stops at the largest scale the screen holds; a step down is always there.
  if (step > 0 && app().scale() + step > app().fittingScale(width, height)) return;
  const int scale = std::clamp(app().scale() + step, 1, ui::kMaxScale);
  if (scale == app().scale()) return;
  app().setScale(scale);
  // Grown past the screen's edge: bring the whole window back into view.
  if (left < 0 || top < 0 || left + width > app().screenWidth() || top + height > app().screenHeight())
    centreOnScreen();
  moveSplashAlong();
  g.cfg.Scale = scale;
  core::RewriteGameConfig(g.path("\\game.cfg"), {core::kScaleKey}, {core::ScaleLine(scale)});
}

void MainWindow::FormKeyUp(int vk) {
  if (vk == scaleKey_) {
    scaleKey_ = 0;
    return;
  }
  const int key = vk & 0xFF;
  const auto& k = g.cfg.KeyCodes;
  auto bound = [key](int code) { return code != 0 && code == key; };
  if (bound(k[3]) && panel.visible) yesClick();
  if (bound(k[4]) && panel.visible && noLabel.visible) noClick();
  // A pick by key glows as a pick under the mouse does: the confirm panel shows what it asks.
  // After a lost game the same keys answer "Taip" / "Ne" and pick nothing: no glow that would
  // make the next question's answer look picked.
  auto pick = [this](int n, ui::Label& label) {
    if (!panel.visible && st.GameOver != 1) StartGlow(label);
    answerClick(n);
  };
  if (bound(k[0]) && answerLabel1.visible) pick(1, answerLabel1);
  if (bound(k[1]) && answerLabel2.visible) pick(2, answerLabel2);
  if (bound(k[2]) && answerLabel3.visible) pick(3, answerLabel3);
}

}  // namespace game
