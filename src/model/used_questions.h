// The memory of asked questions of one level, so that questions do not repeat: a header line
// and one mark per question of the level's bank, "a" not yet asked and "b" asked. It lives in
// user\klsN.us between runs; the main window reads and writes that file.
#pragma once

#include <functional>

#include "core/line_list.h"
#include "model/game_state.h"

namespace model {

class UsedQuestions {
 public:
  // What the memory needs from its surroundings.
  struct Listener {
    virtual ~Listener() = default;
    virtual void marksChanged() = 0;       // the marks are to be written back to their file
    virtual void allQuestionsAsked() = 0;  // the one-time notice: the level starts over
    virtual int randomBelow(int n) = 0;
  };

  // st: UsedCount, ExhaustNoticeShown, QuestionIndex and PreDrawnMarkLine live in the run's state.
  UsedQuestions(GameState& st, Listener& listener) : st_(st), listener_(listener) {}

  core::LineList& marks() { return marks_; }
  const core::LineList& marks() const { return marks_; }
  // The number of lines of the level's bank the marks stand for.
  void setBankSize(int lines) { bankSize_ = lines; }
  int bankSize() const { return bankSize_; }
  // Whether the one-time notice is given at all (the player's setting).
  void setNoticeOn(bool on) { noticeOn_ = on; }

  // One mark per bank line at least; writes the marks back when it had to add any.
  void pad();
  // Counts the asked questions and starts the level over when every one was asked.
  void check();
  // Every question not yet asked; gives the notice the first time in a run.
  void reset();
  // Draws a question not yet asked into st.QuestionIndex and marks it asked. False when the
  // marks hold nothing drawable even after resets: the bank is damaged.
  bool draw();
  // The question drawn ahead for the next move goes back: not asked after all.
  void giveBack();
  // The question of a continued game counts as asked from now on.
  void markAsked(int questionIndex);

 private:
  int drawable() const;  // mark lines that stand for a question of the bank

  GameState& st_;
  Listener& listener_;
  core::LineList marks_;
  int bankSize_ = 0;
  bool noticeOn_ = false;
};

}  // namespace model
