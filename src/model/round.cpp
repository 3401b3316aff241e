#include "model/round.h"

#include "core/cp1257.h"
#include "core/plain_letters.h"
#include "core/points.h"
#include "core/question.h"
#include "model/flow.h"
#include "model/score.h"

namespace model {

namespace {

// Beyond this many redraws in a row the bank holds no usable line at all.
constexpr int kMaxRedrawDepth = 64;

const char* const kLevelMessages[8] = {
    "",
    "",
    "Jūs pereinate į antrą lygį. Jame du klausimai.",
    "Šaunu! Jūs pereinate į trečią lygį. Jame trys klausimai.",
    "Bravo! Jūs pereinate į ketvirtą lygį. Jame keturi klausimai.",
    "Nuostabu! Jūs pereinate į penktą lygį. Jame penki klausimai.",
    "Puiku! Jūs pereinate į šeštą lygį. Jame šeši klausimai.",
    "Vau! Jūs pereinate į paskutinį lygį. Jame septyni klausimai. Sėkmes!"};

}  // namespace

std::string UsedFileName(int level) { return "user\\kls" + std::to_string(level) + ".us"; }

Round::Round(RoundFiles& files) : files_(files) {
  st_.Help1Left = 3;
  // Until a game reads klausimai.txt, and when that file is missing, these phrases stand.
  phrases_.append("klausimai");
  phrases_.append(core::cp("Ar tai paskutinis jūsų žodis?"));
  st_.NextCycleQuestion = core::cp(
      "Jūs į visus klausimus atsakėte tesingai. Ar norite tęsti žaidimą pradedant nuo pirmo lygio ir "
      "užsidirbti papildomų taskų?");
}

void Round::plainLetters() { st_.NextCycleQuestion = core::ToPlainLetters(st_.NextCycleQuestion); }

Result Round::result() const { return {st_.Cycle, st_.RoundPoints, st_.TotalScore, st_.ContinuedGame}; }

void Round::clearEvents() {
  view_.banner = Banner::None;
  view_.notice = Notice::None;
  view_.noticeText.clear();
  view_.exhaustedNotice = false;
  view_.offerResult = false;
  view_.askNextCycle = false;
  view_.toMenu = false;
}

// ---- Files -----------------------------------------------------------------------------------

// The one place a level comes in: its bank (checked when the level is reached by play), its
// used-question marks, and the memory's size and notice setting.
void Round::loadLevel(int level, bool check) {
  st_.UsedFileName = UsedFileName(level);
  bank_ = files_.loadBank(level);
  if (check && !core::CheckLevelBank(bank_, level)) throw RoundFault(core::LevelBankDamagedMessage());
  // A mark is "a" or "b" under a header line, one per question of the bank: no more is read.
  used_.marks() = files_.loadMarks(st_.UsedFileName, bank_.count() + 1);
  used_.setBankSize(bank_.count());
  used_.setNoticeOn(files_.exhaustedNoticeOn());
}

void Round::marksChanged() { files_.saveMarks(st_.UsedFileName, used_.marks()); }
void Round::allQuestionsAsked() { view_.exhaustedNotice = true; }

// ---- Points and questions --------------------------------------------------------------------

void Round::lightLadder(int highlight, int unhighlight) {
  if (highlight >= 1 && highlight <= 7) view_.ladderLit[static_cast<std::size_t>(highlight)] = true;
  if (unhighlight >= 1 && unhighlight <= 7) view_.ladderLit[static_cast<std::size_t>(unhighlight)] = false;
}

void Round::award() {
  const Award a = AwardAnswer(st_);
  lightLadder(a.highlight, a.unhighlight);
  drawnLine_ = bank_.get(st_.QuestionIndex);
  if (a.cycleComplete) finishCycle();
}

// The last answer of level seven: the cycle-done picture, and the offer of the next cycle.
void Round::finishCycle() {
  view_.removeHelpShown = view_.skipHelpShown = view_.removeHelpCountShown = view_.skipHelpCountShown = false;
  used_.giveBack();
  view_.cycleDoneShown = true;
  view_.saveShown = view_.questionShown = false;
  view_.answersShown = {};
  view_.score = st_.TotalScore;
  if (st_.Cycle < core::kMaxCycles) {
    view_.askNextCycle = true;  // nextCycle() goes on with the answer
    return;
  }
  view_.playAgainShown = true;
  endCycle();
}

void Round::endCycle() {
  view_.offerResult = true;
  view_.result = result();
  st_.Cycle = 1;
  st_.GameOver = true;
}

void Round::drawNext() {
  used_.setNoticeOn(files_.exhaustedNoticeOn());
  used_.check();
  if (st_.RestoringGame && st_.RoundPoints == core::kCyclePoints) return;
  if (!used_.draw()) throw RoundFault(core::LevelBankDamagedMessage());
}

// Shows the question drawn ahead and draws the next one ahead; a line that holds no question is
// replaced by another drawn in its place.
void Round::showQuestion() {
  if (!st_.GameOver && !st_.SkipNextDisplay) {
    view_.score = st_.TotalScore;
    showDrawn();
    if (st_.RoundPoints < core::kCyclePoints) drawNext();
  }
  st_.SkipNextDisplay = false;
  st_.PreDrawnMarkLine = st_.QuestionIndex + 1;
}

void Round::showDrawn() {
  core::ShownQuestion q;
  q.damaged = true;
  if (!drawnLine_.empty()) {
    drawnLine_ = core::DecodeQuestionLine(drawnLine_);
    q = core::ParseDecodedLine(drawnLine_, st_.QuestionIndex);
  }
  if (!q.damaged) {
    view_.question = q.text;
    view_.answers = {q.a1, q.a2, q.a3};
    view_.gameOverTexts = false;
    st_.CorrectAnswer = q.correct;
    st_.ShownQuestionIndex = st_.QuestionIndex;
    return;
  }
  if (++redrawDepth_ > kMaxRedrawDepth) {
    redrawDepth_ = 0;
    throw RoundFault(core::LevelBankDamagedMessage());
  }
  st_.Redrawing = true;
  st_.QuestionIndex = 0;
  used_.check();
  drawNext();
  award();
  showQuestion();
  st_.Redrawing = false;
  --redrawDepth_;
}

std::string Round::confirmationPhrase() {
  const int r = files_.randomBelow(phrases_.count() - 1);
  std::string phrase = phrases_.get(1 + r);
  if (phrase.empty()) phrase = core::cp("Ar tikrai norite pasirinkti šį atsakymą?");
  return phrase;
}

// ---- A game from its start -------------------------------------------------------------------

const RoundView& Round::begin() {
  clearEvents();
  view_.panelText = core::cp("Pirmas lygis. Atsakę į vieną klausimą pereisite į sekantį lygį.");
  view_.backShown = true;
  view_.scoreShown = true;
  if (!st_.RestoringGame) {
    st_.Help1Left = 3;
    st_.RoundPoints = 0;
    st_.TotalScore = (st_.Cycle - 1) * core::kCyclePoints;
  }
  view_.removeHelpLeft = st_.Help1Left;
  loadLevel(core::LevelOfStep(st_.PointStep), false);
  files_.loadPhrases(phrases_);
  used_.pad();
  used_.check();
  if (st_.RestoringGame) {
    used_.markAsked(st_.QuestionIndex);
  } else {
    drawNext();
  }
  view_.ladderLit = {};
  award();
  showQuestion();
  if (!st_.RestoringGame) {
    st_.RoundPoints = 0;
    st_.TotalScore = (st_.Cycle - 1) * core::kCyclePoints;
    view_.score = st_.TotalScore;
  }
  view_.panelMode = PanelMode::Start;
  view_.panelTextShown = view_.panelButtonShown = true;
  if (!st_.RestoringGame) view_.panelShown = view_.yesShown = true;
  view_.yesCaption = core::cp("Pradėti žaidimą");
  view_.helpsShown = view_.ladderShown = true;
  // A continued game skips the start panel: its question is waiting to be answered.
  if (st_.RestorePending) prepareConfirm();
  st_.RestoringGame = false;
  st_.RestorePending = false;
  if (view_.skipHelpShown) view_.skipHelpCountShown = true;
  view_.gameOver = st_.GameOver;
  return view_;
}

// From the start panel to the first question: the confirm panel waits, hidden, for a pick.
void Round::prepareConfirm() {
  if (!inStartPanel()) return;
  view_.saveShown = true;
  view_.panelMode = PanelMode::Confirm;
  view_.panelText = confirmationPhrase();
  view_.questionShown = true;
  view_.yesCaption = "Taip";
  view_.yesShown = view_.panelButtonShown = view_.panelShown = view_.panelTextShown = false;
  if (!st_.RestorePending && !st_.RestoringGame) {
    view_.removeHelpShown = view_.skipHelpShown = view_.removeHelpCountShown = view_.skipHelpCountShown = true;
    st_.Help2Left = 1;
    view_.answersShown = {true, true, true};
  }
}

void Round::startNewGame() {
  st_.GameOver = false;
  view_.score = 0;
  view_.ladderLit = {};
  view_.removeHelpCountShown = view_.skipHelpCountShown = true;
  st_.PointStep = 1;
  st_.RoundPoints = 0;
  if (st_.Cycle == 1) st_.TotalScore = 0;
  loadLevel(1, false);
  // The marks file may be shorter than the bank (new questions): pad it as a level load does.
  used_.pad();
  used_.check();
  drawNext();
  award();
  st_.RoundPoints = 0;
  if (st_.Cycle == 1) st_.TotalScore = 0;
  view_.score = st_.TotalScore;
  showQuestion();
  view_.panelShown = false;
  // A panel left in the level position by a finished cycle goes back to the confirm position,
  // or the new game's answers would be confirmed on a misplaced panel.
  if (!inConfirmPanel()) {
    view_.panelMode = PanelMode::Confirm;
    view_.panelButtonShown = false;
  }
  st_.Help1Left = 3;
  st_.Help2Left = 1;
  view_.removeHelpLeft = 3;
  view_.removeHelpShown = view_.skipHelpShown = view_.questionShown = view_.saveShown = true;
  view_.answersShown = {true, true, true};
  view_.cycleDoneShown = view_.playAgainShown = false;
}

// ---- A turn ----------------------------------------------------------------------------------

const RoundView& Round::pick(int n) {
  clearEvents();
  if (view_.panelShown) return view_;
  view_.panelText = confirmationPhrase();
  if (st_.GameOver && (n == 1 || n == 2)) {
    // After a lost game the first two answers read "Taip" and "Ne": play again or leave.
    if (n == 1) {
      st_.ContinuedGame = false;
      startNewGame();
    } else {
      view_.toMenu = true;
    }
    st_.GameOver = false;
    view_.gameOver = false;
    return view_;
  }
  st_.ChosenAnswer = n;
  view_.panelShown = view_.panelTextShown = view_.yesShown = view_.noShown = true;
  return view_;
}

const RoundView& Round::confirm() {
  clearEvents();
  if (answerShown(1) || (!inStartPanel() && !inLevelPanel())) {
    const Verdict verdict = JudgeAnswer(st_);
    view_.yesShown = view_.panelButtonShown = view_.noShown = view_.panelTextShown = view_.panelShown = false;
    view_.banner = verdict == Verdict::Right ? Banner::Right : Banner::Wrong;
    if (verdict == Verdict::Right) {
      award();
      // The last answer of a cycle waits for the player's answer to the next cycle's offer.
      if (!view_.askNextCycle) afterRightAnswer();
    } else {
      answerWrong();
    }
    view_.gameOver = st_.GameOver;
    return view_;
  }
  prepareConfirm();
  if (inLevelPanel()) {
    // "Tęsti žaidimą" on the level message: the next level's first question.
    view_.panelMode = PanelMode::Confirm;
    view_.panelText = confirmationPhrase();
    view_.yesCaption = "Taip";
    view_.panelShown = view_.panelTextShown = view_.yesShown = view_.panelButtonShown = false;
    view_.questionShown = true;
    view_.answersShown = {true, true, true};
  }
  return view_;
}

// A right answer, once it is awarded: the question drawn ahead comes up, unless a level ends.
void Round::afterRightAnswer() {
  const int level = core::LevelOfStep(st_.PointStep);
  if (st_.RoundPoints != core::kLevelCompletion[level]) showQuestion();
  if (st_.RoundPoints != core::kCyclePoints) view_.answersShown = {true, true, true};
  advanceLevel();
}

void Round::advanceLevel() {
  if (const int n = LevelOpened(st_); n != 0 && inConfirmPanel()) {
    // The question drawn ahead belongs to the finished level: it was never asked.
    if (!used_.marks().get(st_.PreDrawnMarkLine).empty()) used_.giveBack();
    loadLevel(n, true);
    used_.pad();
    view_.panelText = core::cp(kLevelMessages[n]);
    view_.yesCaption = core::cp("Tęsti žaidimą");
    view_.panelMode = PanelMode::Level;
    view_.panelShown = view_.panelTextShown = view_.yesShown = view_.panelButtonShown = true;
    view_.questionShown = false;
    view_.answersShown = {};
    st_.UsedCount = 0;
    used_.check();
    if (core::IsLevelCompletion(st_.RoundPoints)) drawNext();
    // The award sets the new level's step; the points stay those of the finished level.
    award();
    showQuestion();
    st_.RoundPoints -= st_.PointStep;
    st_.TotalScore = core::TotalScoreFor(st_.RoundPoints, st_.Cycle);
    view_.score = st_.TotalScore;
  }
  if (st_.RoundPoints == core::kCyclePoints && inConfirmPanel()) {
    view_.panelMode = PanelMode::Level;
    marksChanged();
    used_.pad();
    view_.ladderLit[7] = true;
    view_.ladderLit[6] = false;
    view_.score = st_.TotalScore;
  }
}

// A wrong answer spends the unused second help and the game goes on; otherwise the game is
// lost: the right answer is told, the result offered, and the first two answers become the
// choice of a new game.
void Round::answerWrong() {
  if (st_.Help2Left) {
    st_.Help2Left = 0;
    view_.skipHelpShown = view_.skipHelpCountShown = false;
    showAnswer(st_.ChosenAnswer, false);
    view_.notice = Notice::SecondChance;
    used_.giveBack();
    return;
  }
  st_.GameOver = true;
  const int c = st_.CorrectAnswer;
  const std::string correctText = c >= 1 && c <= 3 ? view_.answers[static_cast<std::size_t>(c - 1)] : std::string();
  view_.question = core::cp("Atsakėte neteisingai. Žaidimas baigtas. Surinkti taškai: ") +
                   std::to_string(st_.TotalScore) + core::cp(". Ar norite pradėti žaidimą iš naujo?");
  view_.gameOverTexts = true;
  view_.saveShown = false;
  used_.giveBack();
  view_.answersShown = {true, true, false};
  view_.answers[0] = "Taip";
  view_.answers[1] = "Ne";
  view_.notice = Notice::WrongAnswer;
  view_.noticeText = core::cp("Neteisingai. Teisingas atsakymas buvo: ") + correctText + ".";
  view_.offerResult = true;
  view_.result = result();
  st_.Cycle = 1;
}

const RoundView& Round::nextCycle(bool goOn) {
  clearEvents();
  if (goOn) {
    st_.SkipNextDisplay = true;
    st_.Cycle += 1;
    startNewGame();
    st_.TotalScore = (st_.Cycle - 1) * core::kCyclePoints;
  } else {
    view_.playAgainShown = true;
    endCycle();
  }
  afterRightAnswer();
  view_.gameOver = st_.GameOver;
  return view_;
}

const RoundView& Round::sayNo() {
  clearEvents();
  view_.panelShown = view_.yesShown = view_.noShown = view_.panelTextShown = false;
  return view_;
}

const RoundView& Round::playAgain() {
  clearEvents();
  st_.Cycle = 1;
  st_.ContinuedGame = false;
  startNewGame();
  view_.gameOver = st_.GameOver;
  return view_;
}

// ---- Helps -----------------------------------------------------------------------------------

const RoundView& Round::removeAnswerHelp() {
  clearEvents();
  const int hide = UseRemoveAnswerHelp(st_, view_.answersShown);
  if (hide == 0) return view_;
  showAnswer(hide, false);
  view_.removeHelpLeft = st_.Help1Left;
  if (!RemoveAnswerHelpLeft(st_)) view_.removeHelpShown = view_.removeHelpCountShown = false;
  return view_;
}

const RoundView& Round::skipHelp() {
  clearEvents();
  const ShownAnswers hides = UseSkipHelp(st_, view_.answersShown);
  if (hides == ShownAnswers{}) return view_;
  for (int n = 1; n <= 3; ++n)
    if (hides[static_cast<std::size_t>(n - 1)]) showAnswer(n, false);
  view_.skipHelpShown = view_.skipHelpCountShown = false;
  return view_;
}

// ---- Leaving, saving and continuing ----------------------------------------------------------

const RoundView& Round::leave() {
  clearEvents();
  used_.giveBack();
  st_.ContinuedGame = false;
  view_.toMenu = true;
  return view_;
}

void Round::quit() { used_.giveBack(); }

const RoundView& Round::menu() {
  clearEvents();
  st_.GameOver = false;
  st_.ContinuedGame = false;
  st_.Cycle = 1;
  st_.RoundPoints = 0;
  st_.TotalScore = 0;
  st_.PointStep = 1;
  view_.questionShown = view_.ladderShown = view_.scoreShown = view_.backShown = view_.saveShown = false;
  view_.answersShown = {};
  view_.panelShown = view_.panelTextShown = view_.panelButtonShown = view_.yesShown = view_.noShown = false;
  view_.helpsShown = view_.removeHelpShown = view_.removeHelpCountShown = false;
  view_.skipHelpShown = view_.skipHelpCountShown = false;
  view_.cycleDoneShown = view_.playAgainShown = false;
  view_.gameOver = false;
  return view_;
}

const RoundView& Round::restore(const core::SavedGame& saved) {
  clearEvents();
  const std::int32_t step = core::PointStepForRestored(saved.roundPoints);
  // A game saved on the bank's first line is stored as the bank's line count and continues on
  // a freshly drawn question; the stored answer flags belong to the old one.
  bool freshQuestion = false;
  try {
    freshQuestion = saved.questionNumber + 1 >= files_.loadBank(core::LevelOfStep(step)).count();
  } catch (const RoundFault&) {
    // begin() reports the missing bank.
  }
  st_.RestoringGame = true;
  st_.QuestionIndex = saved.questionNumber + 1;
  st_.RoundPoints = saved.roundPoints;
  st_.Cycle = saved.cycle;
  st_.TotalScore = core::TotalScoreFor(saved.roundPoints, saved.cycle);
  st_.PointStep = step;
  st_.Help1Left = saved.help1Left;
  view_.removeHelpLeft = saved.help1Left;
  view_.removeHelpShown = view_.removeHelpCountShown = saved.help1Left > 0;
  st_.Help2Left = saved.skipHelp ? 1 : 0;
  view_.skipHelpShown = view_.skipHelpCountShown = saved.skipHelp;
  for (int n = 1; n <= 3; ++n) showAnswer(n, freshQuestion || saved.answerShown[static_cast<std::size_t>(n - 1)]);
  st_.RestorePending = true;
  st_.ContinuedGame = true;
  return view_;
}

std::string Round::snapshot() const {
  // Points or helps changed behind the game's back are not carried into a saved game.
  core::RequireIntact(st_.RoundPoints);
  core::RequireIntact(st_.Help1Left);
  core::SavedGame saved;
  saved.cycle = st_.Cycle;
  saved.roundPoints = st_.RoundPoints;
  saved.help1Left = st_.Help1Left;
  saved.skipHelp = st_.Help2Left != 0;
  // Behind a level message the answers are hidden, but the question waiting there comes up with
  // all three.
  const bool levelMessage = view_.panelShown && inLevelPanel();
  for (int n = 1; n <= 3; ++n) saved.answerShown[static_cast<std::size_t>(n - 1)] = levelMessage || answerShown(n);
  saved.questionNumber = core::StoredQuestionNumber(st_.ShownQuestionIndex, bank_.count());
  if (saved.cycle < 1 || saved.cycle > core::kMaxCycles || saved.roundPoints < 0 ||
      saved.roundPoints >= core::kCyclePoints || saved.questionNumber < 0)
    return {};
  // Never a record that could not be continued.
  std::string record = core::BuildSaveRecord(saved);
  std::string error;
  if (!core::ParseSaveRecord(record, &error)) return {};
  return record;
}

}  // namespace model
