// The engine routines of the main window: points, question files, drawing without repeats,
// the flow of a game and the two helps.
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/cp1257.h"
#include "core/files.h"
#include "core/plain_letters.h"
#include "core/question.h"
#include "model/flow.h"
#include "model/helps.h"
#include "model/score.h"
#include "game/best_results_window.h"
#include "game/dialogs.h"
#include "game/main_window.h"
#include "game/splash.h"

namespace game {

namespace {

// Beyond this many redraws in a row the bank holds no usable line at all.
constexpr int kMaxRedrawDepth = 64;

std::string levelFile(int level) { return "\\kls\\k" + std::to_string(level) + ".kls"; }
std::string usedFile(int level) { return "user\\kls" + std::to_string(level) + ".us"; }

}  // namespace

// ---- Scoring ---------------------------------------------------------------------------------

void TForm1::colourLadder(int highlight, int unhighlight) {
  if (highlight >= 1 && highlight <= 7) tsk[highlight]->font.colour = ui::clSilver;
  if (unhighlight >= 1 && unhighlight <= 7) tsk[unhighlight]->font.colour = kLadderColour;
}

void TForm1::showTotal() { Label9.setCaption(std::to_string(st.TotalScore)); }

void TForm1::AwardAnswer() {
  model::Award award;
  try {
    award = model::AwardAnswer(st);
  } catch (const core::TamperDetected& e) {
    g.fatal(e.what());
  }
  colourLadder(award.highlight, award.unhighlight);
  LineHolder = LevelBank.get(st.QuestionIndex);
  if (!award.cycleComplete) return;

  // The cycle is complete.
  for (ui::Control* c : std::initializer_list<ui::Control*>{&p1, &p2, &liko1, &liko2}) c->visible = false;
  giveBackPreDrawn();
  finish.visible = true;
  for (ui::Control* c : std::initializer_list<ui::Control*>{&saugot, &Klausimas, &kls, &Atsakymas1, &Atsakymas2,
                                                            &Atsakymas3, &ats1, &Ats2, &Ats3})
    c->visible = false;
  showTotal();
  if (model::GoOnIntoNextCycle(st, *this)) {
    StartNewGame();
    st.TotalScore = (st.Cycle - 1) * core::kCyclePoints;
    return;
  }
  pernaujas.visible = true;
  model::EndCycle(st, *this);
}

bool TForm1::askYesNo(const std::string& question) { return g.diala->AskYesNo(question); }
void TForm1::offerBestResults() { g.best->CheckBestResult(); }

// ---- Question files and used-question marks --------------------------------------------------

void TForm1::LoadLevelBank(const std::string& fullPath) {
  if (!core::fileExists(fullPath)) g.fatal(core::MissingLevelFileMessage(fullPath));
  try {
    LevelBank.loadFromFile(fullPath);
  } catch (const core::FileError&) {
    g.fatal(core::MissingLevelFileMessage(fullPath));
  }
}

void TForm1::CheckLevelBank(int level) {
  if (!core::CheckLevelBank(LevelBank, level)) g.fatal(core::LevelBankDamagedMessage());
}

// The marks are the game's memory of asked questions, not the player's work: when the folder
// cannot take them (read-only, full, another user's) the game tells the player once per file and
// plays on with the marks in memory, rather than stopping in the middle of a move.
void TForm1::saveUsedMarks() {
  const std::string file = g.path("\\" + st.UsedFileName);
  try {
    used.marks().saveToFile(file);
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
void TForm1::loadUsedMarks(const std::string& relative) {
  const std::string p = g.path(relative);
  if (core::fileExists(p)) {
    // A mark is "a" or "b" under a header line, one per question of the bank: no more of the
    // file is read, however large it has grown. Lines past the bank name no question.
    used.marks().loadFromFile(p, LevelBank.count() + 1, kMarkLineRoom);
  } else {
    used.marks().clear();
  }
  used.setBankSize(LevelBank.count());
  used.setNoticeOn(g.cfg.ExhaustedNoticeOff == 0);
}

void TForm1::marksChanged() { saveUsedMarks(); }

void TForm1::allQuestionsAsked() {
  g.form9->centreOver(*this);
  g.form9->show();
}

int TForm1::randomBelow(int n) { return g.randomBelow(n); }

void TForm1::DrawNextQuestion() {
  used.setNoticeOn(g.cfg.ExhaustedNoticeOff == 0);
  used.check();
  if (st.RestoringGame == 1 && st.RoundPoints == core::kCyclePoints) return;
  if (!used.draw()) g.fatal(core::LevelBankDamagedMessage());
}

void TForm1::DrawAtLevelStart() {
  if (core::IsLevelCompletion(st.RoundPoints)) DrawNextQuestion();
}

void TForm1::setPlayText(ui::Label& label, const std::string& text) {
  label.setCaption(g.cfg.LettersOn == 0 ? core::ToPlainLetters(text) : text);
}

void TForm1::ShowQuestion() {
  if (st.GameOver != 1 && !st.SkipNextDisplay) {
    showTotal();
    core::ShownQuestion q;
    q.damaged = true;
    if (!LineHolder.empty()) {
      LineHolder = core::DecodeQuestionLine(LineHolder);
      q = core::ParseDecodedLine(LineHolder, st.QuestionIndex);
    }
    if (!q.damaged) {
      setPlayText(kls, q.text);
      setPlayText(ats1, q.a1);
      setPlayText(Ats2, q.a2);
      setPlayText(Ats3, q.a3);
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
      used.check();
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

void TForm1::giveBackPreDrawn() { used.giveBack(); }

// ---- Panel modes -----------------------------------------------------------------------------

// The panel and its words stand at one place per mode; hidden parts are placed too, so that
// showing them later needs no further placing.
void TForm1::placePanel(model::PanelMode mode) {
  panel_ = mode;
  switch (mode) {
    case model::PanelMode::Start:
      Lentele.setPos(150, 375);
      break;
    case model::PanelMode::Confirm:
      Lentele.setPos(Lentele.left, 280);
      break;
    case model::PanelMode::Level:
      Lentele.setPos(Lentele.left, kls.top - 10);
      break;
  }
  Zodis.setPos(Lentele.left + 24, Lentele.top + 16);
  Shape.setPos(Lentele.left + 132, Lentele.top + 46);
  if (mode == model::PanelMode::Confirm) {
    Taip.setPos(Lentele.left + 150, Lentele.top + 48);
    Ne.setPos(Lentele.left + 199, Lentele.top + 48);
  } else {
    Taip.setPos(Lentele.left + 145, Lentele.top + 48);
  }
}

std::string TForm1::confirmationPhrase() {
  const int r = g.randomBelow(ConfirmPhrases.count() - 1);
  std::string phrase = ConfirmPhrases.get(1 + r);
  if (phrase.empty()) phrase = core::cp("Ar tikrai norite pasirinkti šį atsakymą?");
  return phrase;
}

void TForm1::showAnswer(int n, bool on) {
  ui::Control* labels[3] = {&ats1, &Ats2, &Ats3};
  ui::Control* pictures[3] = {&Atsakymas1, &Atsakymas2, &Atsakymas3};
  if (n < 1 || n > 3) return;
  labels[n - 1]->visible = on;
  pictures[n - 1]->visible = on;
}

bool TForm1::answerShown(int n) const {
  const ui::Control* labels[3] = {&ats1, &Ats2, &Ats3};
  return n >= 1 && n <= 3 && labels[n - 1]->visible;
}

void TForm1::SetUpGameScreen() {
  setPlayText(Zodis, core::cp("Pirmas lygis. Atsakę į vieną klausimą pereisite į sekantį lygį."));
  grizti.visible = true;
  taskaj.visible = true;
  if (!st.RestoringGame) {
    st.Help1Left = 3;
    st.RoundPoints = 0;
    st.TotalScore = (st.Cycle - 1) * core::kCyclePoints;
  }
  liko1.setCaption("liko: " + std::to_string(static_cast<int>(st.Help1Left)));
  const int level = core::LevelOfStep(st.PointStep);
  const std::string bankPath = g.path(levelFile(level));
  if (!core::fileExists(bankPath)) g.fatal(core::MissingLevelFileMessage(bankPath));
  LevelBank.loadFromFile(bankPath);
  // Without the phrases file the built-in phrases stay.
  const std::string phrases = g.path("\\klausimai.txt");
  if (core::fileExists(phrases)) ConfirmPhrases.loadFromFile(phrases);
  st.UsedFileName = usedFile(level);
  loadUsedMarks("\\" + st.UsedFileName);
  used.pad();
  used.check();
  if (!st.RestoringGame) DrawNextQuestion();
  if (st.RestoringGame) used.markAsked(st.QuestionIndex);
  for (ui::Label* l : {&kls, &ats1, &Ats2, &Ats3}) l->font.colour = BaseTextColour;
  for (int k = 1; k <= 7; ++k) tsk[k]->font.colour = kLadderColour;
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
  Shape.brush = g.ButtonColour();
  Label9.visible = true;
  Zodis.visible = true;
  Shape.visible = true;
  if (!st.RestoringGame) {
    Lentele.visible = true;
    Taip.visible = true;
  }
  setPlayText(Taip, core::cp("Pradėti žaidimą"));
  for (int k = 1; k <= 6; ++k) b[k]->visible = false;
  for (int k = 2; k <= 7; ++k) menu[k]->visible = false;
  for (ui::Control* c : std::initializer_list<ui::Control*>{&aa22, &aa33, &sk_view, &Label1, &inetas})
    c->visible = false;
  pagalbos.setPos(10, taskai.top);
  pagalbos.visible = true;
  p1.setPos(pagalbos.left + 20, pagalbos.top + 40);
  p11.setPos(pagalbos.left + 20, pagalbos.top + 40);
  p2.setPos(pagalbos.left + 20, pagalbos.top + 90);
  p22.setPos(pagalbos.left + 20, pagalbos.top + 90);
  liko1.setPos(p1.left + 15, p1.top + 26);
  liko2.setPos(p1.left + 10, p2.top + 20);
  taskai.visible = true;
  for (int k = 1; k <= 7; ++k) tsk[k]->visible = true;
  Atsakymas2.setPicture(Atsakymas1.picture);
  Atsakymas3.setPicture(Atsakymas1.picture);
  Klausimas.setPos(45, 380);
  Atsakymas1.setPos(65, 424);
  Atsakymas2.setPos(327, 424);
  Atsakymas3.setPos(190, 448);
  kls.setPos(Klausimas.left, Klausimas.top + 13);
  if (Klausimas.width > 0) kls.width = Klausimas.width;
  ui::Image* pics[3] = {&Atsakymas1, &Atsakymas2, &Atsakymas3};
  ui::Label* labs[3] = {&ats1, &Ats2, &Ats3};
  for (int i = 0; i < 3; ++i) {
    labs[i]->setPos(pics[i]->left, pics[i]->top + 4);
    if (pics[i]->width > 0) labs[i]->width = pics[i]->width;
  }
  if (st.RestorePending) PrepareConfirmPanel();
  st.RestoringGame = 0;
}

void TForm1::PrepareConfirmPanel() {
  if (!inStartPanel()) return;
  saugot.visible = true;
  placePanel(model::PanelMode::Confirm);
  Shape.visible = false;
  setPlayText(Zodis, confirmationPhrase());
  Klausimas.visible = true;
  kls.visible = true;
  setPlayText(Taip, "Taip");
  Taip.visible = false;
  Shape.visible = false;
  Lentele.visible = false;
  Zodis.visible = false;
  if (!st.RestorePending && !st.RestoringGame) {
    for (ui::Control* c : std::initializer_list<ui::Control*>{&p1, &p2, &liko1, &liko2}) c->visible = true;
    for (int n = 1; n <= 3; ++n) showAnswer(n, true);
  }
}

void TForm1::ShowConfirmPanel() {
  Lentele.visible = true;
  Zodis.font.colour = BaseTextColour;
  Zodis.visible = true;
  Taip.visible = true;
  Ne.visible = true;
}

void TForm1::ShowLevelPanel() {
  placePanel(model::PanelMode::Level);
  for (ui::Control* c : std::initializer_list<ui::Control*>{&Lentele, &Zodis, &Taip, &Shape}) c->visible = true;
  kls.visible = false;
  Klausimas.visible = false;
  for (int n = 1; n <= 3; ++n) showAnswer(n, false);
}

void TForm1::ShowAnswerResult() {
  for (ui::Control* c : std::initializer_list<ui::Control*>{&Taip, &Shape, &Ne, &Zodis, &Lentele})
    c->visible = false;
  ResetHover();
  if (st.ChosenAnswer == st.CorrectAnswer) {
    tBit.visible = true;
    laikyt.setInterval(1800);
  } else {
    nBit.visible = true;
    laikyt.setInterval(3000);
  }
}

void TForm1::AfterCorrectAnswer() {
  AwardAnswer();
  const int level = core::LevelOfStep(st.PointStep);
  if (st.RoundPoints != core::kLevelCompletion[level]) ShowQuestion();
  if (st.RoundPoints == core::kCyclePoints) return;
  for (int n = 1; n <= 3; ++n)
    if (!answerShown(n)) showAnswer(n, true);
}

void TForm1::AdvanceLevel() {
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
    if (!used.marks().get(st.PreDrawnMarkLine).empty()) giveBackPreDrawn();
    st.UsedFileName = usedFile(n);
    LoadLevelBank(g.path(levelFile(n)));
    CheckLevelBank(n);
    loadUsedMarks("\\" + st.UsedFileName);
    used.pad();
    setPlayText(Zodis, core::cp(messages[n]));
    setPlayText(Taip, core::cp("Tęsti žaidimą"));
    ShowLevelPanel();
    st.UsedCount = 0;
    used.check();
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
    used.pad();
    tsk[7]->font.colour = ui::clSilver;
    tsk[6]->font.colour = kLadderColour;
    showTotal();
  }
}

void TForm1::tellSecondChance() {
  p2.visible = false;
  liko2.visible = false;
  p22.visible = false;
  showAnswer(st.ChosenAnswer, false);
  g.promtas->centreOver(*this);
  g.promtas->showModal();
  giveBackPreDrawn();
}

void TForm1::tellWrongAnswer() {
  ui::Label* labels[3] = {&ats1, &Ats2, &Ats3};
  const std::string correctText =
      st.CorrectAnswer >= 1 && st.CorrectAnswer <= 3 ? labels[st.CorrectAnswer - 1]->caption : std::string();
  // The game-over texts stay as they are, also with the Lithuanian letters off.
  kls.setCaption(core::cp("Atsakėte neteisingai. Žaidimas baigtas. Surinkti taškai: ") +
                 std::to_string(st.TotalScore) + core::cp(". Ar norite pradėti žaidimą iš naujo?"));
  saugot.visible = false;
  giveBackPreDrawn();
  showAnswer(3, false);
  showAnswer(1, true);
  showAnswer(2, true);
  ats1.setCaption("Taip");
  Ats2.setCaption("Ne");
  g.promtas->showWith(core::cp("Neteisingai. Teisingas atsakymas buvo: ") + correctText + ".", "Gerai");
}

void TForm1::AfterWrongAnswer() {
  if (model::JudgeAnswer(st, SkipHelpAvailable()) == model::Verdict::Forgiven) {
    tellSecondChance();
    return;
  }
  model::LoseGame(st, *this);
  g.promtas->restoreStandingTexts();
}

void TForm1::StartNewGame() {
  st.GameOver = 0;
  Label9.setCaption("0");
  for (int k = 1; k <= 7; ++k) tsk[k]->font.colour = kLadderColour;
  liko1.visible = true;
  liko2.visible = true;
  st.PointStep = 1;
  st.RoundPoints = 0;
  if (st.Cycle == 1) st.TotalScore = 0;
  const std::string bankPath = g.path(levelFile(1));
  if (!core::fileExists(bankPath)) g.fatal(core::MissingLevelFileMessage(bankPath));
  LevelBank.loadFromFile(bankPath);
  loadUsedMarks("\\" + usedFile(1));
  st.UsedFileName = usedFile(1);
  // The marks file may be shorter than the bank (new questions): pad it as a level load does.
  used.pad();
  used.check();
  DrawNextQuestion();
  AwardAnswer();
  st.RoundPoints = 0;
  if (st.Cycle == 1) st.TotalScore = 0;
  showTotal();
  ShowQuestion();
  Lentele.visible = false;
  // A panel left in the level position by a finished cycle goes back to the confirm position,
  // or the new game's answers would be confirmed on a misplaced panel.
  if (!inConfirmPanel()) {
    placePanel(model::PanelMode::Confirm);
    Shape.visible = false;
  }
  st.Help1Left = 3;
  liko1.setCaption("liko: 3");
  for (ui::Control* c : std::initializer_list<ui::Control*>{&p1, &p2, &Klausimas, &kls, &saugot}) c->visible = true;
  for (int n = 1; n <= 3; ++n) showAnswer(n, true);
  finish.visible = false;
  pernaujas.visible = false;
}

void TForm1::hideGameScreen() {
  for (ui::Control* c : std::initializer_list<ui::Control*>{
           &nBit, &tBit, &finish, &pernaujas, &grizti, &saugot, &Label9, &taskaj, &pagalbos, &p1, &p11, &p2, &p22,
           &liko1, &liko2, &taskai, &Klausimas, &kls, &Atsakymas1, &Atsakymas2, &Atsakymas3, &ats1, &Ats2,
           &Ats3, &Lentele, &Zodis, &Taip, &Ne, &Shape})
    c->visible = false;
  for (int k = 1; k <= 7; ++k) tsk[k]->visible = false;
}

void TForm1::ShowMenuScreen() {
  st.GameOver = 0;
  st.ContinuedGame = 0;
  Logo.setPos(16, 112);
  st.Cycle = 1;
  hideGameScreen();
  for (int k = 1; k <= 6; ++k) b[k]->visible = true;
  for (int k = 2; k <= 7; ++k) menu[k]->visible = true;
  for (ui::Control* c : std::initializer_list<ui::Control*>{&aa22, &aa33, &sk_view, &Label1, &inetas})
    c->visible = true;
  st.RoundPoints = 0;
  st.TotalScore = 0;
  st.PointStep = 1;
  if (g.cfg.AlphaBlendOn == 1) g.splash->Timer1.setInterval(kAnimationInterval);
}

void TForm1::goToMenu() {
  if (g.cfg.AlphaBlendOn == 1) {
    BeginCurtain();
  } else {
    ShowMenuScreen();
  }
}

// ---- Curtain ---------------------------------------------------------------------------------

void TForm1::BeginCurtain() {
  TSplash& s = *g.splash;
  s.alphaBlend = true;
  s.alphaBlendValue = 0;
  s.show();
  spstart.setInterval(kAnimationInterval);
}

void TForm1::PrimeCurtain() {
  TSplash& s = *g.splash;
  s.alphaBlend = true;
  s.alphaBlendValue = 1;
  s.show();
  s.setPosition(left, top);
  s.hide();
  s.alphaBlendValue = 255;
}

void TForm1::spstartTimer() {
  TSplash& s = *g.splash;
  s.alphaBlend = true;
  if (s.alphaBlendValue < 220) {
    if (!s.visible()) s.show();
    s.alphaBlendValue = static_cast<std::uint8_t>(s.alphaBlendValue + 30);
    return;
  }
  spstart.setInterval(0);
  s.alphaBlendValue = 255;
  s.Timer1.setInterval(30);
  if (b1.visible) {
    SetUpGameScreen();
    if (p2.visible) liko2.visible = true;
    st.RestorePending = 0;
  } else {
    ShowMenuScreen();
  }
}

// ---- Handlers --------------------------------------------------------------------------------

void TForm1::Label2Click() {
  if (g.cfg.AlphaBlendOn == 1) {
    BeginCurtain();
  } else {
    SetUpGameScreen();
    st.RestorePending = 0;
    st.RestoringGame = 0;
  }
  if (p2.visible) liko2.visible = true;
}

void TForm1::answerClick(int n) {
  if (Lentele.visible) return;
  setPlayText(Zodis, confirmationPhrase());
  nBit.visible = false;
  tBit.visible = false;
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

void TForm1::TaipClick() {
  ResetHover();
  if (ats1.visible || (!inStartPanel() && !inLevelPanel())) {
    if (model::JudgeAnswer(st, SkipHelpAvailable()) == model::Verdict::Right) {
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
    setPlayText(Zodis, confirmationPhrase());
    setPlayText(Taip, "Taip");
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Lentele, &Zodis, &Taip, &Shape}) c->visible = false;
    kls.visible = true;
    Klausimas.visible = true;
    for (int n = 1; n <= 3; ++n) showAnswer(n, true);
  }
}

void TForm1::NeClick() {
  Ne.font.colour = BaseTextColour;
  for (ui::Control* c : std::initializer_list<ui::Control*>{&Lentele, &Taip, &Ne, &Zodis}) c->visible = false;
  ResetHover();
}

void TForm1::laikytTimer() {
  if (nBit.visible) {
    nBit.visible = false;
  } else {
    tBit.visible = false;
  }
  laikyt.setInterval(0);
}

void TForm1::pernaujasClick() {
  st.Cycle = 1;
  st.ContinuedGame = 0;
  StartNewGame();
}

void TForm1::Label13Click() {
  giveBackPreDrawn();
  st.ContinuedGame = 0;
  goToMenu();
}

// ---- Helps -----------------------------------------------------------------------------------

model::ShownAnswers TForm1::shownAnswers() const { return {answerShown(1), answerShown(2), answerShown(3)}; }

void TForm1::p11Click() {
  int pick = 0;
  try {
    pick = model::UseRemoveAnswerHelp(st, shownAnswers());
  } catch (const core::TamperDetected& e) {
    g.fatal(e.what());
  }
  if (pick == 0) return;
  showAnswer(pick, false);
  liko1.setCaption("liko: " + std::to_string(static_cast<int>(st.Help1Left)));
  if (!model::RemoveAnswerHelpLeft(st)) {
    liko1.visible = false;
    p11.visible = false;
    p1.visible = false;
  }
}

void TForm1::p22Click() {
  const model::ShownAnswers hides = model::SkipHelpHides(st, shownAnswers());
  if (hides == model::ShownAnswers{}) return;
  for (int n = 1; n <= 3; ++n)
    if (hides[static_cast<std::size_t>(n - 1)]) showAnswer(n, false);
  p22.visible = false;
  p2.visible = false;
  liko2.visible = false;
}

}  // namespace game
