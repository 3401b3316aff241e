// A round of the game without a window: the order of a turn, the level change, the redraw of a
// line that holds no question, the end of a cycle, and a game saved and continued. The banks live
// in memory; every question reads "L<level>Q<index>" and its right answer is index % 3 + 1.
#include "model/round.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "core/cp1257.h"
#include "core/points.h"
#include "core/question.h"

namespace {

// The question text at the check lines has the length the bank checks look for.
int lengthFor(int level, int index) {
  if (index == core::kStartupCheckLine) return (core::StartupCheckChar(level) - '0' + 3) * 10 + 5;
  if (index == core::kLevelCheckLine && level >= 2) return 40 + (core::LevelCheckChar(level) - '0' + 3) % 10;
  return 20;
}

std::string decodedLine(int level, int index) {
  core::Question q;
  const std::string id = "L" + std::to_string(level) + "Q" + std::to_string(index);
  q.text = id;
  while (static_cast<int>(q.text.size()) < lengthFor(level, index)) q.text += '.';
  for (int n = 0; n < 3; ++n) q.answers[static_cast<std::size_t>(n)] = id + "A" + std::to_string(n + 1);
  q.correct = index % 3 + 1;
  return core::BuildDecodedLine(q, index);
}

core::LineList bank(int level, int lines) {
  core::LineList b;
  for (int i = 0; i < lines; ++i) b.append(core::EncodeQuestionLine(decodedLine(level, i)));
  return b;
}

struct MemoryFiles : model::RoundFiles {
  std::map<int, core::LineList> banks;
  std::map<std::string, core::LineList> marks;
  std::vector<std::string> saves;  // the marks files written, in order
  bool noticeOn = true;
  unsigned dice = 1;

  MemoryFiles() {
    for (int level = 1; level <= 7; ++level) banks[level] = bank(level, level == 1 ? 12 : 41);
  }
  core::LineList loadBank(int level) override {
    const auto it = banks.find(level);
    if (it == banks.end()) throw model::RoundFault("missing k" + std::to_string(level));
    return it->second;
  }
  core::LineList loadMarks(const std::string& file, int maxLines) override {
    std::vector<std::string> lines = marks[file].lines();
    if (static_cast<int>(lines.size()) > maxLines) lines.resize(static_cast<std::size_t>(maxLines));
    return core::LineList(lines);
  }
  void saveMarks(const std::string& file, const core::LineList& m) override {
    marks[file] = m;
    saves.push_back(file);
  }
  bool loadPhrases(core::LineList&) override { return false; }
  bool exhaustedNoticeOn() override { return noticeOn; }
  int randomBelow(int n) override {
    dice = dice * 1103515245u + 12345u;
    return n < 1 ? 0 : static_cast<int>((dice >> 8) % static_cast<unsigned>(n));
  }
};

class RoundTest : public ::testing::Test {
 protected:
  const model::RoundView& v() const { return round.view(); }
  model::GameState& st() { return round.state(); }
  int shownIndex() const {
    const std::string& q = v().question;
    return std::stoi(q.substr(q.find('Q') + 1));
  }
  int rightAnswer() const { return shownIndex() % 3 + 1; }
  int wrongAnswer() const {
    for (int k = 1; k <= 2; ++k) {
      const int n = (rightAnswer() + k - 1) % 3 + 1;
      if (v().answersShown[static_cast<std::size_t>(n - 1)]) return n;
    }
    ADD_FAILURE() << "no wrong answer shown";
    return 0;
  }
  void start() {
    round.begin();
    round.confirm();  // the start panel's button
  }
  const model::RoundView& answer(int n) {
    round.pick(n);
    EXPECT_TRUE(v().panelShown && v().noShown) << "the confirm panel did not come up";
    return round.confirm();
  }
  // Right answers up to the end of the current level; then "Tęsti žaidimą".
  void finishLevel() {
    while (!(v().panelShown && round.inLevelPanel())) answer(rightAnswer());
    round.confirm();
  }

  MemoryFiles files;
  model::Round round{files};
};

TEST_F(RoundTest, ATurnShowsTheQuestionDrawnAheadAndNeverRepeatsOne) {
  round.begin();
  EXPECT_TRUE(round.inStartPanel());
  EXPECT_TRUE(v().panelShown && v().yesShown);
  EXPECT_EQ(st().RoundPoints, 0);
  round.confirm();
  EXPECT_TRUE(round.inConfirmPanel());
  EXPECT_FALSE(v().panelShown);
  EXPECT_EQ(v().answersShown, (model::ShownAnswers{true, true, true}));
  EXPECT_TRUE(v().removeHelpShown && v().skipHelpShown && v().saveShown);

  // Ne takes the confirm panel away and changes nothing else.
  round.pick(wrongAnswer());
  round.sayNo();
  EXPECT_FALSE(v().panelShown || v().noShown);
  EXPECT_EQ(st().RoundPoints, 0);

  const int first = shownIndex();
  const model::RoundView& after = answer(rightAnswer());
  EXPECT_EQ(after.banner, model::Banner::Right);
  // One right answer completes the first level: the level message, the points of level one.
  EXPECT_TRUE(v().panelShown && round.inLevelPanel());
  EXPECT_EQ(v().panelText, core::cp("Jūs pereinate į antrą lygį. Jame du klausimai."));
  EXPECT_FALSE(v().questionShown);
  EXPECT_EQ(st().RoundPoints, 1);
  EXPECT_EQ(st().PointStep, 10);
  EXPECT_EQ(st().UsedFileName, "user\\kls2.us");
  // The level-one question drawn ahead went back: only the one asked stays marked.
  const core::LineList& level1 = files.marks["user\\kls1.us"];
  int asked = 0;
  for (int i = 1; i < level1.count(); ++i) asked += level1.get(i) == "b";
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(level1.get(first + 1), "b");

  round.confirm();  // "Tęsti žaidimą"
  EXPECT_TRUE(v().questionShown);
  EXPECT_EQ(v().question.substr(0, 2), "L2");
  std::set<int> seen{shownIndex()};
  answer(rightAnswer());
  EXPECT_EQ(st().RoundPoints, 11);
  EXPECT_EQ(v().score, 11);
  EXPECT_TRUE(seen.insert(shownIndex()).second) << "repeated " << shownIndex();
}

TEST_F(RoundTest, TheLevelChangeEndsTheRoundOnAMissingOrDamagedBank) {
  files.banks.erase(2);
  start();
  EXPECT_THROW(answer(rightAnswer()), model::RoundFault);

  MemoryFiles damaged;
  damaged.banks[2] = bank(2, 39);  // a level bank holds at least 40 lines
  model::Round r(damaged);
  r.begin();
  r.confirm();
  const int index = std::stoi(r.view().question.substr(r.view().question.find('Q') + 1));
  r.pick(index % 3 + 1);
  try {
    r.confirm();
    ADD_FAILURE() << "a damaged level bank was played";
  } catch (const model::RoundFault& e) {
    EXPECT_EQ(e.what(), core::LevelBankDamagedMessage());
  }
}

// A line that does not decode into a question and three answers is never shown: another one is
// drawn in its place. Cut lines are what a bank copied in half or edited by hand holds.
TEST_F(RoundTest, ALineThatHoldsNoQuestionIsRedrawn) {
  core::LineList& b = files.banks[1];
  const std::string whole = decodedLine(1, 3);
  const std::string cutInHalf = whole.substr(0, whole.size() / 2);
  const std::string lastAnswerCut = whole.substr(0, whole.size() - 2);
  for (int i = 0; i < b.count(); ++i) {
    if (i % 3 == 0) b.set(i, "");
    if (i % 3 == 1) b.set(i, core::EncodeQuestionLine(cutInHalf));
    if (i == 2) b.set(i, core::EncodeQuestionLine(lastAnswerCut));
  }
  for (int game = 0; game < 8; ++game) {
    round.menu();
    start();
    SCOPED_TRACE(v().question);
    EXPECT_EQ(shownIndex() % 3, 2) << "a line without a whole question was shown";
    EXPECT_NE(shownIndex(), 2);
    for (const std::string& a : v().answers) EXPECT_FALSE(a.empty());
    EXPECT_EQ(st().RoundPoints, 0);  // the redraw gives no points
  }
}

TEST_F(RoundTest, ABankWithoutAnyQuestionEndsTheRoundInsteadOfRedrawingForever) {
  core::LineList& b = files.banks[1];
  for (int i = 0; i < b.count(); ++i) b.set(i, core::EncodeQuestionLine("garbage"));
  EXPECT_THROW(round.begin(), model::RoundFault);
}

TEST_F(RoundTest, AWrongAnswerIsForgivenOnceThenLosesTheGameAndTellsTheRightAnswer) {
  start();
  answer(rightAnswer());
  round.confirm();  // level two
  answer(rightAnswer());
  const int wrong = wrongAnswer();
  answer(wrong);
  EXPECT_EQ(v().banner, model::Banner::Wrong);
  EXPECT_EQ(v().notice, model::Notice::SecondChance);
  EXPECT_FALSE(v().answersShown[static_cast<std::size_t>(wrong - 1)]);
  EXPECT_FALSE(v().skipHelpShown);
  EXPECT_FALSE(st().GameOver);
  EXPECT_EQ(st().RoundPoints, 11);

  const std::string right = v().answers[static_cast<std::size_t>(rightAnswer() - 1)];
  st().Cycle = 3;
  st().TotalScore = core::TotalScoreFor(st().RoundPoints, 3);
  answer(wrongAnswer());
  EXPECT_EQ(v().notice, model::Notice::WrongAnswer);
  EXPECT_EQ(v().noticeText, core::cp("Neteisingai. Teisingas atsakymas buvo: ") + right + ".");
  EXPECT_TRUE(st().GameOver && v().gameOver);
  // The result is the one the game ended with; the cycles start over after it.
  ASSERT_TRUE(v().offerResult);
  EXPECT_EQ(v().result.cycle, 3);
  EXPECT_EQ(v().result.roundPoints, 11);
  EXPECT_EQ(st().Cycle, 1);
  EXPECT_TRUE(v().gameOverTexts);
  EXPECT_EQ(v().answers[0], "Taip");
  EXPECT_EQ(v().answers[1], "Ne");
  EXPECT_EQ(v().answersShown, (model::ShownAnswers{true, true, false}));

  round.pick(1);  // "Taip": a new game
  EXPECT_FALSE(st().GameOver);
  EXPECT_EQ(st().RoundPoints, 0);
  EXPECT_EQ(st().Help1Left, 3);
  EXPECT_EQ(st().Help2Left, 1);
  EXPECT_FALSE(v().gameOverTexts);
  EXPECT_EQ(v().question.substr(0, 2), "L1");
}

TEST_F(RoundTest, TheHelpsHideWrongAnswersOnly) {
  start();
  const int right = rightAnswer();
  round.removeAnswerHelp();
  EXPECT_EQ(v().removeHelpLeft, 2);
  EXPECT_TRUE(v().answersShown[static_cast<std::size_t>(right - 1)]);
  round.skipHelp();
  model::ShownAnswers only{};
  only[static_cast<std::size_t>(right - 1)] = true;
  EXPECT_EQ(v().answersShown, only);
  EXPECT_FALSE(v().skipHelpShown || v().skipHelpCountShown);
  // With one answer left the first help has nothing to hide and keeps its uses.
  round.removeAnswerHelp();
  EXPECT_EQ(v().removeHelpLeft, 2);
}

TEST_F(RoundTest, TheEndOfACycleOffersTheNextUpToTheLast) {
  start();
  for (int level = 1; level <= 6; ++level) finishLevel();
  while (!v().askNextCycle) answer(rightAnswer());
  EXPECT_EQ(st().RoundPoints, core::kCyclePoints);
  EXPECT_TRUE(v().cycleDoneShown);
  EXPECT_FALSE(v().questionShown || v().saveShown || v().removeHelpShown);
  EXPECT_FALSE(v().offerResult);  // not before the player answers

  round.nextCycle(true);
  EXPECT_EQ(st().Cycle, 2);
  EXPECT_EQ(st().RoundPoints, 0);
  EXPECT_EQ(st().TotalScore, core::kCyclePoints);
  EXPECT_FALSE(v().cycleDoneShown);
  EXPECT_TRUE(v().questionShown && round.inConfirmPanel());
  EXPECT_EQ(v().question.substr(0, 2), "L1");

  for (int level = 1; level <= 6; ++level) finishLevel();
  while (!v().askNextCycle) answer(rightAnswer());
  round.nextCycle(false);
  ASSERT_TRUE(v().offerResult);
  EXPECT_EQ(v().result.cycle, 2);
  EXPECT_EQ(v().result.totalScore, 2 * core::kCyclePoints);
  EXPECT_TRUE(st().GameOver && v().playAgainShown);
  EXPECT_EQ(st().Cycle, 1);
  EXPECT_TRUE(v().ladderLit[7]);

  // The last cycle asks nothing: the result straight away.
  round.playAgain();
  st().Cycle = core::kMaxCycles;
  for (int level = 1; level <= 6; ++level) finishLevel();
  while (!v().offerResult) {
    answer(rightAnswer());
    ASSERT_FALSE(v().askNextCycle);
  }
  EXPECT_EQ(v().result.cycle, core::kMaxCycles);
  EXPECT_TRUE(st().GameOver);
}

TEST_F(RoundTest, ASnapshotContinuesOnTheSameQuestionWithTheSameHelps) {
  start();
  finishLevel();
  finishLevel();  // level three
  answer(rightAnswer());
  round.removeAnswerHelp();
  const int question = shownIndex();
  const model::ShownAnswers shown = v().answersShown;
  const std::string record = round.snapshot();
  ASSERT_FALSE(record.empty());

  std::string error;
  const auto saved = core::ParseSaveRecord(record, &error);
  ASSERT_TRUE(saved);
  MemoryFiles other;
  model::Round later(other);
  later.restore(*saved);
  later.begin();
  EXPECT_EQ(later.state().RoundPoints, st().RoundPoints);
  EXPECT_EQ(later.state().TotalScore, st().TotalScore);
  EXPECT_EQ(later.state().Help1Left, 2);
  EXPECT_EQ(later.state().Help2Left, 1);
  EXPECT_TRUE(later.state().ContinuedGame);
  EXPECT_FALSE(later.state().RestoringGame || later.state().RestorePending);
  EXPECT_EQ(later.view().question, v().question);
  EXPECT_EQ(later.view().answersShown, shown);
  EXPECT_TRUE(later.inConfirmPanel());
  EXPECT_FALSE(later.view().panelShown);  // no start panel: the question waits
  EXPECT_TRUE(later.view().removeHelpShown && later.view().skipHelpShown);
  // The continued question counts as asked; the result stays off the internet table.
  EXPECT_EQ(later.usedQuestions().marks().get(question + 1), "b");
  EXPECT_TRUE(later.result().continued);
}

TEST_F(RoundTest, ASnapshotBehindALevelMessageKeepsEveryAnswerAndNoneIsTakenAtTheCycleEnd) {
  start();
  answer(rightAnswer());
  ASSERT_TRUE(v().panelShown && round.inLevelPanel());
  std::string error;
  const auto saved = core::ParseSaveRecord(round.snapshot(), &error);
  ASSERT_TRUE(saved);
  for (bool shown : saved->answerShown) EXPECT_TRUE(shown);

  round.confirm();
  for (int level = 2; level <= 6; ++level) finishLevel();
  while (!v().askNextCycle) answer(rightAnswer());
  EXPECT_TRUE(round.snapshot().empty());  // a finished cycle could not be continued
}

}  // namespace
