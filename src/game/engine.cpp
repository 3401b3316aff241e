// The engine routines of the main window: points, question files, drawing without repeats,
// the flow of a game and the two helps.
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/cp1257.h"
#include "core/files.h"
#include "core/plain_letters.h"
#include "core/question.h"
#include "game/best_results_window.h"
#include "game/dialogs.h"
#include "game/main_window.h"
#include "game/splash.h"
#include "model/flow.h"
#include "model/helps.h"
#include "model/score.h"

namespace game {

namespace {

// Beyond this many redraws in a row the bank holds no usable line at all.
constexpr int kMaxRedrawDepth = 64;

std::string levelFile(int level) { return "\\kls\\k" + std::to_string(level) + ".kls"; }
std::string usedFile(int level) { return "user\\kls" + std::to_string(level) + ".us"; }

}  // namespace

// ---- Scoring ---------------------------------------------------------------------------------

void MainWindow::colourLadder(int highlight, int unhighlight) {
  if (highlight >= 1 && highlight <= 7) ladderLabels[highlight]->font.colour = ui::clSilver;
  if (unhighlight >= 1 && unhighlight <= 7) ladderLabels[unhighlight]->font.colour = kLadderColour;
}

void MainWindow::showTotal() { scoreLabel.setCaption(std::to_string(st.TotalScore)); }

void MainWindow::AwardAnswer() {
  model::Award award;
  try {
    award = model::AwardAnswer(st);
  } catch (const core::TamperDetected& e) {
    g.fatal(e.what());
  }
  colourLadder(award.highlight, award.unhighlight);
  drawnLine = LevelBank.get(st.QuestionIndex);
  if (!award.cycleComplete) return;

  // The cycle is complete.
  for (ui::Control* c : std::initializer_list<ui::Control*>{&removeHelp, &skipHelp, &removeHelpCount, &skipHelpCount})
    c->visible = false;
  giveBackPreDrawn();
  cycleDonePicture.visible = true;
  for (ui::Control* c : std::initializer_list<ui::Control*>{&saveLabel, &questionPicture, &questionLabel,
                                                            &answerPicture1, &answerPicture2, &answerPicture3,
                                                            &answerLabel1, &answerLabel2, &answerLabel3})
    c->visible = false;
  showTotal();
  if (model::GoOnIntoNextCycle(st, *this)) {
    StartNewGame();
    st.TotalScore = (st.Cycle - 1) * core::kCyclePoints;
    return;
  }
  playAgainButton.visible = true;
  model::EndCycle(st, *this);
}

bool MainWindow::askYesNo(const std::string& question) { return g.yesNo->AskYesNo(question); }
void MainWindow::offerBestResults() { g.bestResults->CheckBestResult(); }

// ---- Question files and used-question marks --------------------------------------------------

void MainWindow::LoadLevelBank(const std::string& fullPath) {
  if (!core::fileExists(fullPath)) g.fatal(core::MissingLevelFileMessage(fullPath));
  try {
    core::LoadQuestionFile(LevelBank, fullPath);
  } catch (const core::FileError&) {
    g.fatal(core::MissingLevelFileMessage(fullPath));
  }
}

void MainWindow::CheckLevelBank(int level) {
  if (!core::CheckLevelBank(LevelBank, level)) g.fatal(core::LevelBankDamagedMessage());
}

// The marks are the game's memory of asked questions, not the player's work: when the folder
// cannot take them (read-only, full, another user's) the game tells the player once per file and
// plays on with the marks in memory, rather than stopping in the middle of a move.
void MainWindow::saveUsedMarks() {
  const std::string file = g.path("\\" + st.UsedFileName);
  try {
    // The lines past those read name no question, but they are the file's: they stay.
    std::string text = usedQuestions.marks().text();
    if (core::fileExists(file)) {
      const std::string old = core::readForRewrite(file);
      text.append(old, core::OffsetAfterLines(old, usedQuestions.marks().count()));
    }
    core::writeFileAtomic(file, text);
  } catch (const core::FileError& e) {
    if (unsavedMarks_.insert(file).second) {
      g.message(std::string(e.what()) + "\n" +
                core::cp("Žaidimas tęsiamas, bet užduoti klausimai nebus įsiminti kitam kartui."));
    } else {
      std::fprintf(stderr, "%s\n", core::toUtf8(e.what()).c_str());
    }
  }
}

// Longer than any line of a marks file: its header, "[!] Nekeisti sio failo!".
constexpr std::size_t kMarkLineRoom = 64;

// A missing used-question file counts as an empty one: every question not yet asked.
void MainWindow::loadUsedMarks(const std::string& relative) {
  const std::string p = g.path(relative);
  if (core::fileExists(p)) {
    // A mark is "a" or "b" under a header line, one per question of the bank: no more of the
    // file is read, however large it has grown. Lines past the bank name no question.
    usedQuestions.marks().loadFromFile(p, LevelBank.count() + 1, kMarkLineRoom);
  } else {
    usedQuestions.marks().clear();
  }
  usedQuestions.setBankSize(LevelBank.count());
  usedQuestions.setNoticeOn(g.cfg.ExhaustedNoticeOff == 0);
}

void MainWindow::marksChanged() { saveUsedMarks(); }

void MainWindow::allQuestionsAsked() {
  g.exhaustedNotice->centreOver(*this);
  g.exhaustedNotice->show();
}

int MainWindow::randomBelow(int n) { return g.randomBelow(n); }

void MainWindow::DrawNextQuestion() {
  usedQuestions.setNoticeOn(g.cfg.ExhaustedNoticeOff == 0);
  usedQuestions.check();
  if (st.RestoringGame == 1 && st.RoundPoints == core::kCyclePoints) return;
  if (!usedQuestions.draw()) g.fatal(core::LevelBankDamagedMessage());
}

void MainWindow::DrawAtLevelStart() {
  if (core::IsLevelCompletion(st.RoundPoints)) DrawNextQuestion();
}

void MainWindow::setPlayText(ui::Label& label, const std::string& text) {
  label.setCaption(g.cfg.LettersOn == 0 ? core::ToPlainLetters(text) : text);
}

void MainWindow::ShowQuestion() {
  if (st.GameOver != 1 && !st.SkipNextDisplay) {
    showTotal();
    core::ShownQuestion q;
    q.damaged = true;
    if (!drawnLine.empty()) {
      drawnLine = core::DecodeQuestionLine(drawnLine);
      q = core::ParseDecodedLine(drawnLine, st.QuestionIndex);
    }
    if (!q.damaged) {
      setPlayText(questionLabel, q.text);
      setPlayText(answerLabel1, q.a1);
      setPlayText(answerLabel2, q.a2);
      setPlayText(answerLabel3, q.a3);
      st.CorrectAnswer = q.correct;
      st.ShownQuestionIndex = st.QuestionIndex;
    } else {
      // The drawn index holds no question: draw another one in its place.
      if (++showDepth_ > kMaxRedrawDepth) {
        showDepth_ = 0;
        g.fatal(core::LevelBankDamagedMessage());
      }
      st.Redrawing = 1;
      st.QuestionIndex = 0;
      usedQuestions.check();
      DrawNextQuestion();
      AwardAnswer();
      ShowQuestion();
      st.Redrawing = 0;
      --showDepth_;
    }
    if (st.RoundPoints < core::kCyclePoints) DrawNextQuestion();
  }
  st.SkipNextDisplay = 0;
  st.PreDrawnMarkLine = st.QuestionIndex + 1;
}

void MainWindow::giveBackPreDrawn() { usedQuestions.giveBack(); }

// ---- Panel modes -----------------------------------------------------------------------------

// The panel and its words stand at one place per mode; hidden parts are placed too, so that
// showing them later needs no further placing.
void MainWindow::placePanel(model::PanelMode mode) {
  panelMode_ = mode;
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

std::string MainWindow::confirmationPhrase() {
  const int r = g.randomBelow(ConfirmPhrases.count() - 1);
  std::string phrase = ConfirmPhrases.get(1 + r);
  if (phrase.empty()) phrase = core::cp("Ar tikrai norite pasirinkti šį atsakymą?");
  return phrase;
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

void MainWindow::SetUpGameScreen() {
  setPlayText(panelText, core::cp("Pirmas lygis. Atsakę į vieną klausimą pereisite į sekantį lygį."));
  backLabel.visible = true;
  scorePicture.visible = true;
  if (!st.RestoringGame) {
    st.Help1Left = 3;
    st.RoundPoints = 0;
    st.TotalScore = (st.Cycle - 1) * core::kCyclePoints;
  }
  removeHelpCount.setCaption("liko: " + std::to_string(static_cast<int>(st.Help1Left)));
  const int level = core::LevelOfStep(st.PointStep);
  const std::string bankPath = g.path(levelFile(level));
  if (!core::fileExists(bankPath)) g.fatal(core::MissingLevelFileMessage(bankPath));
  core::LoadQuestionFile(LevelBank, bankPath);
  // Without the phrases file the built-in phrases stay. A heading and phrases: no more is read.
  const std::string phrases = g.path("\\klausimai.txt");
  if (core::fileExists(phrases)) ConfirmPhrases.loadFromFile(phrases, 1000, 256);
  st.UsedFileName = usedFile(level);
  loadUsedMarks("\\" + st.UsedFileName);
  usedQuestions.pad();
  usedQuestions.check();
  if (!st.RestoringGame) DrawNextQuestion();
  if (st.RestoringGame) usedQuestions.markAsked(st.QuestionIndex);
  for (ui::Label* l : {&questionLabel, &answerLabel1, &answerLabel2, &answerLabel3}) l->font.colour = BaseTextColour;
  for (int k = 1; k <= 7; ++k) ladderLabels[k]->font.colour = kLadderColour;
  AwardAnswer();
  ShowQuestion();
  if (!st.RestoringGame) {
    st.RoundPoints = 0;
    st.TotalScore = (st.Cycle - 1) * core::kCyclePoints;
    showTotal();
  }
  // Layout.
  Logo.setPos(131, 89);
  placePanel(model::PanelMode::Start);
  panelButtonFrame.brush = g.ButtonColour();
  scoreLabel.visible = true;
  panelText.visible = true;
  panelButtonFrame.visible = true;
  if (!st.RestoringGame) {
    panel.visible = true;
    yesLabel.visible = true;
  }
  setPlayText(yesLabel, core::cp("Pradėti žaidimą"));
  for (int k = 1; k <= 6; ++k) menuButtons[k]->visible = false;
  for (int k = 2; k <= 7; ++k) menuLabels[k]->visible = false;
  for (ui::Control* c : std::initializer_list<ui::Control*>{&madeByLabel, &siteLabel, &questionCountLabel, &mailLabel,
                                                            &internetResultsLabel})
    c->visible = false;
  helpsPicture.setPos(10, ladderPicture.top);
  helpsPicture.visible = true;
  removeHelp.setPos(helpsPicture.left + 20, helpsPicture.top + 40);
  removeHelpLit.setPos(helpsPicture.left + 20, helpsPicture.top + 40);
  skipHelp.setPos(helpsPicture.left + 20, helpsPicture.top + 90);
  skipHelpLit.setPos(helpsPicture.left + 20, helpsPicture.top + 90);
  removeHelpCount.setPos(removeHelp.left + 15, removeHelp.top + 26);
  skipHelpCount.setPos(removeHelp.left + 10, skipHelp.top + 20);
  ladderPicture.visible = true;
  for (int k = 1; k <= 7; ++k) ladderLabels[k]->visible = true;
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
  if (st.RestorePending) PrepareConfirmPanel();
  st.RestoringGame = 0;
}

void MainWindow::PrepareConfirmPanel() {
  if (!inStartPanel()) return;
  saveLabel.visible = true;
  placePanel(model::PanelMode::Confirm);
  panelButtonFrame.visible = false;
  setPlayText(panelText, confirmationPhrase());
  questionPicture.visible = true;
  questionLabel.visible = true;
  setPlayText(yesLabel, "Taip");
  yesLabel.visible = false;
  panelButtonFrame.visible = false;
  panel.visible = false;
  panelText.visible = false;
  if (!st.RestorePending && !st.RestoringGame) {
    for (ui::Control* c : std::initializer_list<ui::Control*>{&removeHelp, &skipHelp, &removeHelpCount, &skipHelpCount})
      c->visible = true;
    st.Help2Left = 1;
    for (int n = 1; n <= 3; ++n) showAnswer(n, true);
  }
}

void MainWindow::ShowConfirmPanel() {
  panel.visible = true;
  panelText.font.colour = BaseTextColour;
  panelText.visible = true;
  yesLabel.visible = true;
  noLabel.visible = true;
}

void MainWindow::ShowLevelPanel() {
  placePanel(model::PanelMode::Level);
  for (ui::Control* c : std::initializer_list<ui::Control*>{&panel, &panelText, &yesLabel, &panelButtonFrame})
    c->visible = true;
  questionLabel.visible = false;
  questionPicture.visible = false;
  for (int n = 1; n <= 3; ++n) showAnswer(n, false);
}

void MainWindow::ShowAnswerResult() {
  for (ui::Control* c : std::initializer_list<ui::Control*>{&yesLabel, &panelButtonFrame, &noLabel, &panelText, &panel})
    c->visible = false;
  ResetHover();
  if (st.ChosenAnswer == st.CorrectAnswer) {
    rightBanner.visible = true;
    bannerTimer.setInterval(1800);
  } else {
    wrongBanner.visible = true;
    bannerTimer.setInterval(3000);
  }
}

void MainWindow::AfterCorrectAnswer() {
  AwardAnswer();
  const int level = core::LevelOfStep(st.PointStep);
  if (st.RoundPoints != core::kLevelCompletion[level]) ShowQuestion();
  if (st.RoundPoints == core::kCyclePoints) return;
  for (int n = 1; n <= 3; ++n)
    if (!answerShown(n)) showAnswer(n, true);
}

void MainWindow::AdvanceLevel() {
  static const char* const messages[8] = {
      "",
      "",
      "Jūs pereinate į antrą lygį. Jame du klausimai.",
      "Šaunu! Jūs pereinate į trečią lygį. Jame trys klausimai.",
      "Bravo! Jūs pereinate į ketvirtą lygį. Jame keturi klausimai.",
      "Nuostabu! Jūs pereinate į penktą lygį. Jame penki klausimai.",
      "Puiku! Jūs pereinate į šeštą lygį. Jame šeši klausimai.",
      "Vau! Jūs pereinate į paskutinį lygį. Jame septyni klausimai. Sėkmes!"};
  if (const int n = model::LevelOpened(st); n != 0 && inConfirmPanel()) {
    placePanel(model::PanelMode::Level);
    if (!usedQuestions.marks().get(st.PreDrawnMarkLine).empty()) giveBackPreDrawn();
    st.UsedFileName = usedFile(n);
    LoadLevelBank(g.path(levelFile(n)));
    CheckLevelBank(n);
    loadUsedMarks("\\" + st.UsedFileName);
    usedQuestions.pad();
    setPlayText(panelText, core::cp(messages[n]));
    setPlayText(yesLabel, core::cp("Tęsti žaidimą"));
    ShowLevelPanel();
    st.UsedCount = 0;
    usedQuestions.check();
    DrawAtLevelStart();
    AwardAnswer();
    ShowQuestion();
    st.RoundPoints -= st.PointStep;
    st.TotalScore = core::TotalScoreFor(st.RoundPoints, st.Cycle);
    showTotal();
  }
  if (st.RoundPoints == core::kCyclePoints && inConfirmPanel()) {
    placePanel(model::PanelMode::Level);
    saveUsedMarks();
    usedQuestions.pad();
    ladderLabels[7]->font.colour = ui::clSilver;
    ladderLabels[6]->font.colour = kLadderColour;
    showTotal();
  }
}

void MainWindow::tellSecondChance() {
  skipHelp.visible = false;
  skipHelpCount.visible = false;
  skipHelpLit.visible = false;
  showAnswer(st.ChosenAnswer, false);
  g.notice->centreOver(*this);
  g.notice->showModal();
  giveBackPreDrawn();
}

void MainWindow::tellWrongAnswer() {
  ui::Label* labels[3] = {&answerLabel1, &answerLabel2, &answerLabel3};
  const std::string correctText =
      st.CorrectAnswer >= 1 && st.CorrectAnswer <= 3 ? labels[st.CorrectAnswer - 1]->caption : std::string();
  // The game-over texts stay as they are, also with the Lithuanian letters off.
  questionLabel.setCaption(core::cp("Atsakėte neteisingai. Žaidimas baigtas. Surinkti taškai: ") +
                           std::to_string(st.TotalScore) + core::cp(". Ar norite pradėti žaidimą iš naujo?"));
  saveLabel.visible = false;
  giveBackPreDrawn();
  showAnswer(3, false);
  showAnswer(1, true);
  showAnswer(2, true);
  answerLabel1.setCaption("Taip");
  answerLabel2.setCaption("Ne");
  g.notice->showWith(core::cp("Neteisingai. Teisingas atsakymas buvo: ") + correctText + ".", "Gerai");
}

void MainWindow::AfterWrongAnswer() {
  if (model::AnswerWrong(st, *this) == model::Verdict::Lost) g.notice->restoreStandingTexts();
}

void MainWindow::StartNewGame() {
  st.GameOver = 0;
  scoreLabel.setCaption("0");
  for (int k = 1; k <= 7; ++k) ladderLabels[k]->font.colour = kLadderColour;
  removeHelpCount.visible = true;
  skipHelpCount.visible = true;
  st.PointStep = 1;
  st.RoundPoints = 0;
  if (st.Cycle == 1) st.TotalScore = 0;
  const std::string bankPath = g.path(levelFile(1));
  if (!core::fileExists(bankPath)) g.fatal(core::MissingLevelFileMessage(bankPath));
  core::LoadQuestionFile(LevelBank, bankPath);
  loadUsedMarks("\\" + usedFile(1));
  st.UsedFileName = usedFile(1);
  // The marks file may be shorter than the bank (new questions): pad it as a level load does.
  usedQuestions.pad();
  usedQuestions.check();
  DrawNextQuestion();
  AwardAnswer();
  st.RoundPoints = 0;
  if (st.Cycle == 1) st.TotalScore = 0;
  showTotal();
  ShowQuestion();
  panel.visible = false;
  // A panel left in the level position by a finished cycle goes back to the confirm position,
  // or the new game's answers would be confirmed on a misplaced panel.
  if (!inConfirmPanel()) {
    placePanel(model::PanelMode::Confirm);
    panelButtonFrame.visible = false;
  }
  st.Help1Left = 3;
  st.Help2Left = 1;
  removeHelpCount.setCaption("liko: 3");
  for (ui::Control* c :
       std::initializer_list<ui::Control*>{&removeHelp, &skipHelp, &questionPicture, &questionLabel, &saveLabel})
    c->visible = true;
  for (int n = 1; n <= 3; ++n) showAnswer(n, true);
  cycleDonePicture.visible = false;
  playAgainButton.visible = false;
}

void MainWindow::hideGameScreen() {
  for (ui::Control* c : std::initializer_list<ui::Control*>{
           &wrongBanner,    &rightBanner,     &cycleDonePicture, &playAgainButton, &backLabel,       &saveLabel,
           &scoreLabel,     &scorePicture,    &helpsPicture,     &removeHelp,      &removeHelpLit,   &skipHelp,
           &skipHelpLit,    &removeHelpCount, &skipHelpCount,    &ladderPicture,   &questionPicture, &questionLabel,
           &answerPicture1, &answerPicture2,  &answerPicture3,   &answerLabel1,    &answerLabel2,    &answerLabel3,
           &panel,          &panelText,       &yesLabel,         &noLabel,         &panelButtonFrame})
    c->visible = false;
  for (int k = 1; k <= 7; ++k) ladderLabels[k]->visible = false;
}

void MainWindow::ShowMenuScreen() {
  st.GameOver = 0;
  st.ContinuedGame = 0;
  Logo.setPos(16, 112);
  st.Cycle = 1;
  hideGameScreen();
  for (int k = 1; k <= 6; ++k) menuButtons[k]->visible = true;
  for (int k = 2; k <= 7; ++k) menuLabels[k]->visible = true;
  for (ui::Control* c : std::initializer_list<ui::Control*>{&madeByLabel, &siteLabel, &questionCountLabel, &mailLabel,
                                                            &internetResultsLabel})
    c->visible = true;
  st.RoundPoints = 0;
  st.TotalScore = 0;
  st.PointStep = 1;
  if (g.cfg.AlphaBlendOn == 1) g.splash->Timer1.setInterval(kAnimationInterval);
}

void MainWindow::goToMenu() {
  if (g.cfg.AlphaBlendOn == 1) {
    BeginCurtain();
  } else {
    ShowMenuScreen();
  }
}

// ---- Curtain ---------------------------------------------------------------------------------

void MainWindow::BeginCurtain() {
  SplashWindow& s = *g.splash;
  s.alphaBlend = true;
  s.alphaBlendValue = 0;
  s.show();
  curtainTimer.setInterval(kAnimationInterval);
}

void MainWindow::PrimeCurtain() {
  SplashWindow& s = *g.splash;
  s.alphaBlend = true;
  s.alphaBlendValue = 1;
  s.show();
  s.setPosition(left, top);
  s.hide();
  s.alphaBlendValue = 255;
}

void MainWindow::curtainTimerFired() {
  SplashWindow& s = *g.splash;
  s.alphaBlend = true;
  if (s.alphaBlendValue < 220) {
    if (!s.visible()) s.show();
    s.alphaBlendValue = static_cast<std::uint8_t>(s.alphaBlendValue + 30);
    return;
  }
  curtainTimer.setInterval(0);
  s.alphaBlendValue = 255;
  s.Timer1.setInterval(30);
  if (menuButton1.visible) {
    SetUpGameScreen();
    if (skipHelp.visible) skipHelpCount.visible = true;
    st.RestorePending = 0;
  } else {
    ShowMenuScreen();
  }
}

// ---- Handlers --------------------------------------------------------------------------------

void MainWindow::startClick() {
  if (g.cfg.AlphaBlendOn == 1) {
    BeginCurtain();
  } else {
    SetUpGameScreen();
    st.RestorePending = 0;
    st.RestoringGame = 0;
  }
  if (skipHelp.visible) skipHelpCount.visible = true;
}

void MainWindow::answerClick(int n) {
  if (panel.visible) return;
  setPlayText(panelText, confirmationPhrase());
  wrongBanner.visible = false;
  rightBanner.visible = false;
  if (n == 1 && st.GameOver == 1) {
    st.ContinuedGame = 0;
    StartNewGame();
    st.GameOver = 0;
    return;
  }
  if (n == 2 && st.GameOver == 1) {
    goToMenu();
    st.GameOver = 0;
    return;
  }
  st.ChosenAnswer = n;
  ShowConfirmPanel();
}

void MainWindow::yesClick() {
  ResetHover();
  if (answerLabel1.visible || (!inStartPanel() && !inLevelPanel())) {
    if (model::JudgeAnswer(st) == model::Verdict::Right) {
      ShowAnswerResult();
      AfterCorrectAnswer();
      AdvanceLevel();
    } else {
      ShowAnswerResult();
      AfterWrongAnswer();
    }
    return;
  }
  PrepareConfirmPanel();
  if (inLevelPanel()) {
    placePanel(model::PanelMode::Confirm);
    setPlayText(panelText, confirmationPhrase());
    setPlayText(yesLabel, "Taip");
    for (ui::Control* c : std::initializer_list<ui::Control*>{&panel, &panelText, &yesLabel, &panelButtonFrame})
      c->visible = false;
    questionLabel.visible = true;
    questionPicture.visible = true;
    for (int n = 1; n <= 3; ++n) showAnswer(n, true);
  }
}

void MainWindow::noClick() {
  noLabel.font.colour = BaseTextColour;
  for (ui::Control* c : std::initializer_list<ui::Control*>{&panel, &yesLabel, &noLabel, &panelText})
    c->visible = false;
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
  st.Cycle = 1;
  st.ContinuedGame = 0;
  StartNewGame();
}

void MainWindow::backClick() {
  giveBackPreDrawn();
  st.ContinuedGame = 0;
  goToMenu();
}

// ---- Helps -----------------------------------------------------------------------------------

model::ShownAnswers MainWindow::shownAnswers() const { return {answerShown(1), answerShown(2), answerShown(3)}; }

void MainWindow::removeHelpClick() {
  int pick = 0;
  try {
    pick = model::UseRemoveAnswerHelp(st, shownAnswers());
  } catch (const core::TamperDetected& e) {
    g.fatal(e.what());
  }
  if (pick == 0) return;
  showAnswer(pick, false);
  removeHelpCount.setCaption("liko: " + std::to_string(static_cast<int>(st.Help1Left)));
  if (!model::RemoveAnswerHelpLeft(st)) {
    removeHelpCount.visible = false;
    removeHelpLit.visible = false;
    removeHelp.visible = false;
  }
}

void MainWindow::skipHelpClick() {
  const model::ShownAnswers hides = model::UseSkipHelp(st, shownAnswers());
  if (hides == model::ShownAnswers{}) return;
  for (int n = 1; n <= 3; ++n)
    if (hides[static_cast<std::size_t>(n - 1)]) showAnswer(n, false);
  skipHelpLit.visible = false;
  skipHelp.visible = false;
  skipHelpCount.visible = false;
}

}  // namespace game
