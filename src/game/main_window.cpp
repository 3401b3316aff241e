#include "game/main_window.h"

#include <algorithm>
#include <string>

#include "core/cp1257.h"
#include "core/files.h"
#include "core/game_config.h"
#include "core/question.h"
#include "core/token.h"
#include "game/widgets.h"

namespace game {

namespace {

constexpr ui::Colour kChromeGrey = ui::rgb(177, 177, 177);
constexpr ui::Colour kLinkColour = ui::rgb(126, 129, 150);
constexpr ui::Colour kYesNoHover = ui::fromColourValue(2738428);

ui::Label& menuLabel(ui::Form& f, const char* name, const char* caption, int l, int t, int w, int h) {
  auto& lab = addBoxLabel(f, name, core::cp(caption), l, t, w, h, kBaseTextColour, false);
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

MainWindowControls::MainWindowControls(ui::Form& window, Game& game)
    : backgroundShape(addShape(window, "Shape1", 0, 0, 640, 480)),
      bannerPicture(window.add<ui::Image>("Image1")),
      Logo(window.add<ui::Image>("Logo")),
      menuButton1(window.add<ui::Image>("b1")),
      menuButton2(window.add<ui::Image>("b2")),
      menuButton3(window.add<ui::Image>("b3")),
      menuButton4(window.add<ui::Image>("b4")),
      menuButton5(window.add<ui::Image>("b5")),
      menuButton6(window.add<ui::Image>("b6")),
      startLabel(menuLabel(window, "Label2", "Pradėti žaidimą", 400, 149, 217, 19)),
      continueLabel(menuLabel(window, "Label3", "Tęsti žaidimą", 424, 180, 193, 20)),
      bestResultsLabel(menuLabel(window, "Label4", "Geriausi rezultatai", 448, 212, 169, 20)),
      optionsLabel(menuLabel(window, "Label5", "Parametrai", 472, 243, 145, 20)),
      helpLabel(menuLabel(window, "Label6", "Pagalba", 488, 275, 129, 20)),
      aboutLabel(menuLabel(window, "Label7", "Apie", 504, 306, 105, 15)),
      questionCountLabel(
          addBoxLabel(window, "sk_view", core::cp("Klausimai: nerasta"), 19, 422, 300, 13, kLinkColour, false)),
      madeByLabel(
          linkLabel(window, "aa22", core::cp("Sukūrė ProtoVartijos komanda"), 416, 439, 201, 19, ui::Align::Right)),
      mailLabel(linkLabel(window, "Label1", "E-mail: " + game.addresses.AuthorMailAddress, 472, 422, 145, 19,
                          ui::Align::Right)),
      siteLabel(linkLabel(window, "aa33", core::cp("ProtoVartijos svetainė: ") + game.addresses.GameSiteAddress, 346,
                          454, 270, 13, ui::Align::Right)),
      internetResultsLabel(
          linkLabel(window, "inetas", core::cp("Geriausi rezultatai internete"), 19, 454, 278, 13, ui::Align::Left)),
      closeLabel(addBoxLabel(window, "Label10", " x", 624, 0, 18, 17, ui::clSilver, false)),
      minimiseLabel(addBoxLabel(window, "Label11", "  _", 610, -2, 15, 13, kChromeGrey, false)),
      skinLabel(chromeLabel(window, "Aplinka", "Aplinka", 576, 3, 32)),
      backLabel(chromeLabel(window, "grizti", "Grįžti", 496, 3, 30)),
      saveLabel(chromeLabel(window, "saugot", "Išsaugoti", 528, 3, 46)),
      ladderPicture(window.add<ui::Image>("taskai")),
      scorePicture(window.add<ui::Image>("taskaj")),
      scoreLabel(window.add<ui::Label>("Label9")),
      helpsPicture(window.add<ui::Image>("pagalbos")),
      removeHelp(window.add<ui::Image>("p1")),
      removeHelpLit(window.add<ui::Image>("p11")),
      skipHelp(window.add<ui::Image>("p2")),
      skipHelpLit(window.add<ui::Image>("p22")),
      removeHelpCount(addBoxLabel(window, "liko1", "liko: 3", 0, 0, 32, 13, kBaseTextColour, false)),
      skipHelpCount(addBoxLabel(window, "liko2", "liko: 1", 0, 0, 32, 13, kBaseTextColour, false)),
      questionPicture(window.add<ui::Image>("Klausimas")),
      questionLabel(addBoxLabel(window, "kls", "", 45, 393, 550, 34, kBaseTextColour, true)),
      answerPicture1(window.add<ui::Image>("Atsakymas1")),
      answerPicture2(window.add<ui::Image>("Atsakymas2")),
      answerPicture3(window.add<ui::Image>("Atsakymas3")),
      answerLabel1(addBoxLabel(window, "ats1", "", 65, 428, 250, 16, kBaseTextColour, false)),
      answerLabel2(addBoxLabel(window, "Ats2", "", 327, 428, 250, 16, kBaseTextColour, false)),
      answerLabel3(addBoxLabel(window, "Ats3", "", 190, 452, 250, 16, kBaseTextColour, false)),
      cycleDonePicture(window.add<ui::Image>("finish")),
      playAgainButton(window.add<ui::Image>("pernaujas")),
      panel(window.add<ui::Image>("Lentele")),
      panelButtonFrame(addShape(window, "Shape", 282, 421, 120, 19)),
      panelText(addBoxLabel(window, "Zodis", "", 174, 391, 300, 30, kBaseTextColour, true)),
      // Sized by the panel's mode (placePanel), never by the font that draws them.
      yesLabel(addBoxLabel(window, "Taip", core::cp("Pradėti žaidimą"), 295, 423, 100, 13, kBaseTextColour, false)),
      noLabel(addBoxLabel(window, "Ne", "Ne", 349, 423, 30, 13, kBaseTextColour, false)),
      rightBanner(window.add<ui::Image>("tBit")),
      wrongBanner(window.add<ui::Image>("nBit")),
      glowTimer(game.app),
      curtainTimer(game.app),
      bannerTimer(game.app) {}

MainWindow::MainWindow(Game& game)
    : ui::Form(game.app, "Form1"), MainWindowControls(*this, game), g(game) {
  caption = "ProtoVartija 2.04";
  width = 640;
  height = 480;
  colour = ui::clKeyGreen;
  transparentColorKey = ui::clKeyGreen;
  backgroundShape.brush = g.TableColour();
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
  helpLabel.onClick = [this] { g.openHelpPage(); };
  aboutLabel.onClick = [this] { aboutClick(); };
  closeLabel.onClick = [this] { closeClick(); };
  minimiseLabel.onClick = [this] { app().minimize(); };
  skinLabel.onClick = [this] { g.showWindow(Requests::Window::Skins); };
  madeByLabel.onClick = [this] { g.openAuthorMail(); };
  mailLabel.onClick = [this] { g.openAuthorMail(); };
  siteLabel.onClick = [this] { g.openWebSite(); };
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
    if (!panel.visible && !g.round.view().gameOver) removeHelpLit.visible = true;
  };
  skipHelp.onMouseMove = [this](int, int) {
    if (!panel.visible && !g.round.view().gameOver) skipHelpLit.visible = true;
  };

  for (ui::Control* c : std::initializer_list<ui::Control*>{
           &bannerPicture, &Logo, &questionPicture, &questionLabel, &ladderPicture, &helpsPicture, &panelText,
           &backgroundShape, &panel, &madeByLabel, &mailLabel, &siteLabel, &internetResultsLabel, &closeLabel,
           &minimiseLabel})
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
  BaseTextColour = kBaseTextColour;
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
  ApplyMenuColours();
  core::StartupValidation v = core::ValidateQuestionFiles(g.gameDir);
  if (!v.ok) g.fatal(v.line1 + "\n" + v.line2);
  questionCountLabel.setCaption(core::cp("Klausimų žaidime: ") + std::to_string(v.total));
}

void MainWindow::ApplyMenuColours() {
  for (int k = 2; k <= 7; ++k) menuLabels[k]->font.colour = BaseTextColour;
}

// ---- Links and menu ------------------------------------------------------------------------

void MainWindow::continueClick() { g.openSavedGames(false); }
void MainWindow::bestResultsClick() { g.showBestResults(); }
void MainWindow::optionsClick() { g.showWindow(Requests::Window::Options); }
void MainWindow::aboutClick() { g.showWindow(Requests::Window::Credits); }
void MainWindow::closeClick() { g.showWindow(Requests::Window::Exit); }

bool MainWindow::FormCloseQuery() {
  g.showWindow(Requests::Window::Exit);
  return false;
}

void MainWindow::saveClick() { g.openSavedGames(true); }
void MainWindow::internetResultsClick() { g.openInternetResults(); }
void MainWindow::moveSplashAlong() { g.moveCurtainAlong(); }

void MainWindow::applyPlainLetters() {
  for (ui::Label* l : {&startLabel, &continueLabel, &bestResultsLabel, &optionsLabel, &helpLabel, &aboutLabel,
                       &backLabel, &saveLabel, &siteLabel, &questionCountLabel})
    plainLetters(*l);
}

}  // namespace game
