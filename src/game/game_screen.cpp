// The main window's game screen: it draws the round's view and forwards the player's clicks
// and keys to the round as intents. The rules are the round's (model/round.cpp).
#include <string>

#include "core/cp1257.h"
#include "core/plain_letters.h"
#include "game/main_window.h"

namespace game {

template <class Intent>
void MainWindow::act(Intent intent) {
  const model::RoundView* view = nullptr;
  try {
    view = &intent(g.round);
  } catch (const model::RoundFault& e) {
    g.fatal(e.what());
  } catch (const core::TamperDetected& e) {
    g.fatal(e.what());
  }
  draw(*view);
  actOnEvents(*view);
}

// ---- Drawing ---------------------------------------------------------------------------------

void MainWindow::setPlayText(ui::Label& label, const std::string& text) {
  label.setCaption(g.cfg.LettersOn == 0 ? core::ToPlainLetters(text) : text);
}

void MainWindow::showAnswer(int n, bool on) {
  ui::Control* labels[3] = {&answerLabel1, &answerLabel2, &answerLabel3};
  ui::Control* pictures[3] = {&answerPicture1, &answerPicture2, &answerPicture3};
  if (n < 1 || n > 3) return;
  labels[n - 1]->visible = on;
  pictures[n - 1]->visible = on;
}

bool MainWindow::answerShown(int n) const {
  const ui::Control* labels[3] = {&answerLabel1, &answerLabel2, &answerLabel3};
  return n >= 1 && n <= 3 && labels[n - 1]->visible;
}

// The panel and its words stand at one place per mode; hidden parts are placed too, so that
// showing them later needs no further placing.
void MainWindow::placePanel(model::PanelMode mode) {
  switch (mode) {
    case model::PanelMode::Start:
      panel.setPos(150, 375);
      break;
    case model::PanelMode::Confirm:
      panel.setPos(panel.left, 280);
      break;
    case model::PanelMode::Level:
      panel.setPos(panel.left, questionLabel.top - 10);
      break;
  }
  panelText.setPos(panel.left + 24, panel.top + 16);
  panelButtonFrame.setPos(panel.left + 132, panel.top + 46);
  // The words' boxes: "Taip" ends before "Ne"; the longer captions of the other modes fill the
  // button's frame.
  if (mode == model::PanelMode::Confirm) {
    yesLabel.setBounds(panel.left + 150, panel.top + 48, 45, 13);
    noLabel.setBounds(panel.left + 199, panel.top + 48, 30, 13);
  } else {
    yesLabel.setBounds(panel.left + 145, panel.top + 48, 100, 13);
  }
}

void MainWindow::draw(const model::RoundView& v) {
  // The game-over question and its Taip and Ne stay as they are, also with the letters off.
  ui::Label* answers[3] = {&answerLabel1, &answerLabel2, &answerLabel3};
  if (v.gameOverTexts) {
    questionLabel.setCaption(v.question);
    answerLabel1.setCaption(v.answers[0]);
    answerLabel2.setCaption(v.answers[1]);
  } else {
    setPlayText(questionLabel, v.question);
    for (int i = 0; i < 2; ++i) setPlayText(*answers[i], v.answers[static_cast<std::size_t>(i)]);
  }
  setPlayText(answerLabel3, v.answers[2]);
  questionPicture.visible = questionLabel.visible = v.questionShown;
  for (int n = 1; n <= 3; ++n) showAnswer(n, v.answersShown[static_cast<std::size_t>(n - 1)]);

  placePanel(v.panelMode);
  setPlayText(panelText, v.panelText);
  setPlayText(yesLabel, v.yesCaption);
  panel.visible = v.panelShown;
  panelText.visible = v.panelTextShown;
  panelButtonFrame.visible = v.panelButtonShown;
  yesLabel.visible = v.yesShown;
  noLabel.visible = v.noShown;

  ladderPicture.visible = v.ladderShown;
  for (int k = 1; k <= 7; ++k) {
    ladderLabels[k]->visible = v.ladderShown;
    ladderLabels[k]->font.colour = v.ladderLit[static_cast<std::size_t>(k)] ? ui::clSilver : kLadderColour;
  }
  scoreLabel.setCaption(std::to_string(v.score));
  scorePicture.visible = scoreLabel.visible = v.scoreShown;
  backLabel.visible = v.backShown;
  saveLabel.visible = v.saveShown;

  helpsPicture.visible = v.helpsShown;
  removeHelp.visible = v.removeHelpShown;
  removeHelpCount.visible = v.removeHelpCountShown;
  removeHelpCount.setCaption("liko: " + std::to_string(v.removeHelpLeft));
  skipHelp.visible = v.skipHelpShown;
  skipHelpCount.visible = v.skipHelpCountShown;
  // A help that goes away takes its lit picture with it.
  if (!v.removeHelpShown) removeHelpLit.visible = false;
  if (!v.skipHelpShown) skipHelpLit.visible = false;

  cycleDonePicture.visible = v.cycleDoneShown;
  playAgainButton.visible = v.playAgainShown;
  if (v.banner != model::Banner::None) {
    const bool right = v.banner == model::Banner::Right;
    (right ? rightBanner : wrongBanner).visible = true;
    bannerTimer.setInterval(right ? model::kRightBannerMs : model::kWrongBannerMs);
  }
}

// What the last intent asks beyond the screen, in the order the player meets it.
void MainWindow::actOnEvents(const model::RoundView& v) {
  // The view changes under the windows below: these are its events as they were.
  const bool banner = v.banner != model::Banner::None;
  const bool exhausted = v.exhaustedNotice;
  const model::Notice notice = v.notice;
  const std::string noticeText = v.noticeText;
  const bool offerResult = v.offerResult;
  const model::Result result = v.result;
  const bool askNextCycle = v.askNextCycle;
  const bool toMenu = v.toMenu;

  if (banner) ResetHover();
  if (exhausted) g.showExhaustedNotice();
  if (notice == model::Notice::SecondChance) {
    g.showSecondChanceNotice();
  } else if (notice == model::Notice::WrongAnswer) {
    g.showNotice(noticeText, "Gerai");
  }
  if (offerResult) g.offerResult(result);
  if (notice == model::Notice::WrongAnswer) g.restoreNoticeTexts();
  if (askNextCycle) {
    const bool goOn = g.askYesNo(g.round.nextCycleQuestion());
    act([goOn](model::Round& r) -> const model::RoundView& { return r.nextCycle(goOn); });
  }
  if (toMenu) goToMenu();
}

// ---- Screens ---------------------------------------------------------------------------------

void MainWindow::layOutGameScreen() {
  for (ui::Label* l : {&questionLabel, &answerLabel1, &answerLabel2, &answerLabel3}) l->font.colour = BaseTextColour;
  Logo.setPos(131, 89);
  panelButtonFrame.brush = g.ButtonColour();
  for (int k = 1; k <= 6; ++k) menuButtons[k]->visible = false;
  for (int k = 2; k <= 7; ++k) menuLabels[k]->visible = false;
  for (ui::Control* c : std::initializer_list<ui::Control*>{&madeByLabel, &siteLabel, &questionCountLabel, &mailLabel,
                                                            &internetResultsLabel})
    c->visible = false;
  helpsPicture.setPos(10, ladderPicture.top);
  removeHelp.setPos(helpsPicture.left + 20, helpsPicture.top + 40);
  removeHelpLit.setPos(helpsPicture.left + 20, helpsPicture.top + 40);
  skipHelp.setPos(helpsPicture.left + 20, helpsPicture.top + 90);
  skipHelpLit.setPos(helpsPicture.left + 20, helpsPicture.top + 90);
  removeHelpCount.setPos(removeHelp.left + 15, removeHelp.top + 26);
  skipHelpCount.setPos(removeHelp.left + 10, skipHelp.top + 20);
  answerPicture2.setPicture(answerPicture1.picture);
  answerPicture3.setPicture(answerPicture1.picture);
  questionPicture.setPos(45, 380);
  answerPicture1.setPos(65, 424);
  answerPicture2.setPos(327, 424);
  answerPicture3.setPos(190, 448);
  questionLabel.setPos(questionPicture.left, questionPicture.top + 13);
  if (questionPicture.width > 0) questionLabel.width = questionPicture.width;
  ui::Image* pics[3] = {&answerPicture1, &answerPicture2, &answerPicture3};
  ui::Label* labs[3] = {&answerLabel1, &answerLabel2, &answerLabel3};
  for (int i = 0; i < 3; ++i) {
    labs[i]->setPos(pics[i]->left, pics[i]->top + 4);
    if (pics[i]->width > 0) labs[i]->width = pics[i]->width;
  }
}

void MainWindow::beginGame() {
  layOutGameScreen();
  act([](model::Round& r) -> const model::RoundView& { return r.begin(); });
}

void MainWindow::continueGame(const core::SavedGame& saved) {
  act([&saved](model::Round& r) -> const model::RoundView& { return r.restore(saved); });
  startClick();
}

void MainWindow::ShowMenuScreen() {
  Logo.setPos(16, 112);
  wrongBanner.visible = rightBanner.visible = false;
  act([](model::Round& r) -> const model::RoundView& { return r.menu(); });
  for (int k = 1; k <= 6; ++k) menuButtons[k]->visible = true;
  for (int k = 2; k <= 7; ++k) menuLabels[k]->visible = true;
  for (ui::Control* c : std::initializer_list<ui::Control*>{&madeByLabel, &siteLabel, &questionCountLabel, &mailLabel,
                                                            &internetResultsLabel})
    c->visible = true;
  if (g.cfg.AlphaBlendOn == 1) g.openCurtain(kAnimationInterval);
}

void MainWindow::goToMenu() {
  if (g.cfg.AlphaBlendOn == 1) {
    BeginCurtain();
  } else {
    ShowMenuScreen();
  }
}

void MainWindow::programEnds() {
  // On the game screen the question drawn in advance was never asked.
  if (!startLabel.visible) g.round.quit();
}

// ---- Curtain ---------------------------------------------------------------------------------

void MainWindow::BeginCurtain() {
  g.closeCurtain();
  curtainTimer.setInterval(kAnimationInterval);
}

void MainWindow::curtainTimerFired() {
  if (!g.curtainStep()) return;
  curtainTimer.setInterval(0);
  if (menuButton1.visible) {
    beginGame();
  } else {
    ShowMenuScreen();
  }
}

// ---- Intents ---------------------------------------------------------------------------------

void MainWindow::startClick() {
  if (g.cfg.AlphaBlendOn == 1) {
    BeginCurtain();
  } else {
    beginGame();
  }
}

void MainWindow::answerClick(int n) {
  if (panel.visible) return;
  wrongBanner.visible = false;
  rightBanner.visible = false;
  act([n](model::Round& r) -> const model::RoundView& { return r.pick(n); });
  panelText.font.colour = BaseTextColour;
}

void MainWindow::yesClick() {
  ResetHover();
  act([](model::Round& r) -> const model::RoundView& { return r.confirm(); });
}

void MainWindow::noClick() {
  noLabel.font.colour = BaseTextColour;
  act([](model::Round& r) -> const model::RoundView& { return r.sayNo(); });
  ResetHover();
}

void MainWindow::bannerTimerFired() {
  if (wrongBanner.visible) {
    wrongBanner.visible = false;
  } else {
    rightBanner.visible = false;
  }
  bannerTimer.setInterval(0);
}

void MainWindow::playAgainClick() {
  act([](model::Round& r) -> const model::RoundView& { return r.playAgain(); });
}

void MainWindow::backClick() {
  act([](model::Round& r) -> const model::RoundView& { return r.leave(); });
}

void MainWindow::removeHelpClick() {
  act([](model::Round& r) -> const model::RoundView& { return r.removeAnswerHelp(); });
}

void MainWindow::skipHelpClick() {
  act([](model::Round& r) -> const model::RoundView& { return r.skipHelp(); });
}

}  // namespace game
