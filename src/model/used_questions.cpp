#include "model/used_questions.h"

#include <algorithm>

namespace model {

void UsedQuestions::pad() {
  const int n = bankSize_;
  if (marks_.count() >= n + 1) return;
  while (marks_.count() < n + 1) marks_.append("a");
  marks_.set(0, "[!] Nekeisti sio failo!");
  listener_.marksChanged();
}

// Mark lines past the bank (a marks file from a longer bank) name no question: they are kept in
// the file but never drawn or counted, or a level whose questions are all asked would keep
// landing on them until the redraw guard took the bank for damaged.
int UsedQuestions::drawable() const { return std::min(marks_.count() - 1, bankSize_); }

void UsedQuestions::check() {
  int used = 0;
  for (int i = 1; i <= drawable(); ++i)
    if (marks_.get(i) == "b") ++used;
  st_.UsedCount = used;
  if (st_.UsedCount >= drawable()) reset();
}

void UsedQuestions::reset() {
  const int n = bankSize_;
  st_.UsedCount = 0;
  marks_.set(0, "[!] Nekeisti sito failo!");
  if (marks_.count() < n - 1) {
    const int add = n - marks_.count() + 2;
    for (int i = 0; i < add; ++i) marks_.append("a");
  }
  if (noticeOn_ && st_.ExhaustNoticeShown == 0) {
    st_.ExhaustNoticeShown = 1;
    listener_.allQuestionsAsked();
  }
  for (int i = 1; i <= n + 1; ++i) marks_.set(i, "a");
  listener_.marksChanged();
}

bool UsedQuestions::draw() {
  st_.QuestionIndex = listener_.randomBelow(bankSize_ - 1);
  for (int probe = 1;; ++probe) {
    if (probe > 3 * marks_.count()) reset();
    if (st_.QuestionIndex >= drawable()) st_.QuestionIndex = 0;
    const std::string mark = marks_.get(st_.QuestionIndex + 1);
    if (mark == "b" || mark.empty()) {
      ++st_.QuestionIndex;
      // A marks list with nothing drawable even after resets (no bank lines at all).
      if (probe > 6 * marks_.count() + 6) return false;
      continue;
    }
    marks_.set(st_.QuestionIndex + 1, "b");
    ++st_.UsedCount;
    return true;
  }
}

void UsedQuestions::giveBack() {
  marks_.set(st_.PreDrawnMarkLine, "a");
  listener_.marksChanged();
}

void UsedQuestions::markAsked(int questionIndex) {
  if (marks_.get(questionIndex + 1) != "b" && questionIndex + 1 < marks_.count()) {
    marks_.set(questionIndex + 1, "b");
    ++st_.UsedCount;
  }
}

}  // namespace model
