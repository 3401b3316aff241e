// The game's own message windows: the yes/no dialog, the one-button notice and the
// questions-exhausted notice.
#pragma once

#include <string>

#include "game/game_dialog.h"

namespace game {

// YesNoDialog: the yes/no question.
class YesNoDialog : public GameDialog {  // TDiala
 public:
  explicit YesNoDialog(Game& game);
  ui::Label& Label2;
  Button yes;  // Label4 on Shape5
  Button no;   // Label3 on Shape3
  ui::Label& Label4;
  ui::Label& Label3;
  static std::string StandingText();
  // Puts the question up, waits for the answer, puts the standing text back. Closed without
  // either button, the answer is no.
  bool AskYesNo(const std::string& text);

 private:
  bool answer_ = false;
};

// NoticeDialog: a notice with one button (the lost skip help; the correct answer after a lost game).
class NoticeDialog : public GameDialog {  // TPROMTAS
 public:
  explicit NoticeDialog(Game& game);
  void applyPlainLetters() override;
  ui::Label& Label2;
  Button button;  // Label4 on Shape5
  ui::Label& Label4;
  static std::string StandingText();
  static std::string StandingButton();
  // Shows the notice where it last stood with these texts (with the letter fallback), modally.
  void showWith(const std::string& text, const std::string& buttonCaption);
  void restoreStandingTexts();
};

// QuestionsExhaustedNotice: tells the player that a level's questions have all been asked.
class QuestionsExhaustedNotice : public GameDialog {  // TForm9
 public:
  explicit QuestionsExhaustedNotice(Game& game);
  void applyPlainLetters() override;
  ui::Label& Label2;
  ui::Label& Label3;  // the site link
  Button button;      // Label4 on Shape5
  ui::Label& Label4;
  ui::CheckBox& nbox1;
  void TestiClick();
};

}  // namespace game
