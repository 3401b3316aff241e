// The used-question memory without a window: padding, counting, starting over with its one-time
// notice, drawing without repeats and giving the drawn-ahead question back.
#include "model/used_questions.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

struct Surroundings : model::UsedQuestions::Listener {
  int saves = 0;
  int notices = 0;
  std::vector<int> dice;  // what randomBelow answers, in turn; 0 when used up
  void marksChanged() override { ++saves; }
  void allQuestionsAsked() override { ++notices; }
  int randomBelow(int) override {
    if (dice.empty()) return 0;
    const int d = dice.front();
    dice.erase(dice.begin());
    return d;
  }
};

class UsedQuestionsTest : public ::testing::Test {
 protected:
  void withMarks(int bankLines, std::vector<std::string> lines) {
    used.setBankSize(bankLines);
    used.marks() = core::LineList(std::move(lines));
  }
  model::GameState st;
  Surroundings around;
  model::UsedQuestions used{st, around};
};

TEST_F(UsedQuestionsTest, PadAddsAMarkPerBankLineUnderTheHeaderAndSavesOnlyWhenItAdds) {
  withMarks(4, {});
  used.pad();
  EXPECT_EQ(used.marks().lines(), (std::vector<std::string>{"[!] Nekeisti sio failo!", "a", "a", "a", "a"}));
  EXPECT_EQ(around.saves, 1);
  used.pad();
  EXPECT_EQ(around.saves, 1);
}

TEST_F(UsedQuestionsTest, DrawsEveryQuestionOnceThenStartsOverWithOneNoticePerRun) {
  withMarks(5, {});
  used.setNoticeOn(true);
  used.pad();
  std::set<int> drawn;
  for (int i = 0; i < 5; ++i) {
    used.check();
    ASSERT_TRUE(used.draw());
    EXPECT_TRUE(drawn.insert(st.QuestionIndex).second) << "repeated " << st.QuestionIndex;
  }
  EXPECT_EQ(st.UsedCount, 5);
  EXPECT_EQ(around.notices, 0);
  used.check();  // every question asked: the level starts over
  EXPECT_EQ(st.UsedCount, 0);
  EXPECT_EQ(used.marks().get(0), "[!] Nekeisti sito failo!");
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(used.marks().get(i), "a");
  EXPECT_EQ(around.notices, 1);
  EXPECT_EQ(st.ExhaustNoticeShown, 1);
  for (int i = 0; i < 6; ++i) {
    used.check();
    ASSERT_TRUE(used.draw());
  }
  EXPECT_EQ(around.notices, 1);  // once a run, whatever level
}

TEST_F(UsedQuestionsTest, NoNoticeWhenThePlayerTurnedItOff) {
  withMarks(2, {"h", "b", "b"});
  used.check();
  EXPECT_EQ(around.notices, 0);
  EXPECT_EQ(st.ExhaustNoticeShown, 0);
  EXPECT_EQ(used.marks().get(1), "a");
}

// A marks file from a longer bank, every question of this bank already asked: the level starts
// over instead of drawing the extra lines, which name no question.
TEST_F(UsedQuestionsTest, MarksPastTheBankAreNeverDrawn) {
  std::vector<std::string> lines{"[!] Nekeisti sio failo!"};
  for (int i = 0; i < 12; ++i) lines.push_back("b");
  for (int i = 0; i < 100; ++i) lines.push_back("a");
  withMarks(12, lines);
  used.check();
  EXPECT_EQ(st.UsedCount, 0);
  for (int round = 0; round < 12; ++round) {
    ASSERT_TRUE(used.draw());
    EXPECT_LT(st.QuestionIndex, 12);
  }
}

TEST_F(UsedQuestionsTest, DrawSkipsAskedAndBlankMarksAndWrapsToTheFirst) {
  withMarks(4, {"h", "a", "b", "", "b"});
  around.dice = {1};
  ASSERT_TRUE(used.draw());
  EXPECT_EQ(st.QuestionIndex, 0);  // 1 asked, 2 blank, 3 asked, back to 0
  EXPECT_EQ(used.marks().get(1), "b");
  EXPECT_EQ(st.UsedCount, 1);
}

TEST_F(UsedQuestionsTest, NothingDrawableEvenAfterStartingOverIsADamagedBank) {
  withMarks(0, {"h"});
  EXPECT_FALSE(used.draw());
}

TEST_F(UsedQuestionsTest, TheDrawnAheadQuestionGoesBackAndIsSaved) {
  withMarks(3, {"h", "a", "b", "b"});
  st.PreDrawnMarkLine = 2;
  used.giveBack();
  EXPECT_EQ(used.marks().get(2), "a");
  EXPECT_EQ(around.saves, 1);
}

TEST_F(UsedQuestionsTest, AContinuedQuestionCountsAsAskedOnce) {
  withMarks(3, {"h", "a", "a", "a"});
  used.markAsked(1);
  used.markAsked(1);
  EXPECT_EQ(used.marks().get(2), "b");
  EXPECT_EQ(st.UsedCount, 1);
  used.markAsked(7);  // past the marks: nothing
  EXPECT_EQ(st.UsedCount, 1);
}

}  // namespace
