// One run of the game as the player plays it: the rule state, the level's bank lines, the
// used-question memory and the confirmation phrases. Each operation is something the player
// does (begin, pick, confirm, say no, a help, go on, restore, save) and answers with what the
// game screen must show, so a turn of the game reads top to bottom in round.cpp. The files come
// through a small port the game implements over the game folder.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "core/line_list.h"
#include "core/save_record.h"
#include "model/game_state.h"
#include "model/helps.h"
#include "model/result.h"
#include "model/used_questions.h"

namespace model {

// The round cannot go on (a missing or damaged bank): the message is the player's, and the
// program ends after showing it.
struct RoundFault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// What the round reads and writes outside itself.
struct RoundFiles {
  virtual ~RoundFiles() = default;
  // The lines of level 1..7's bank; throws RoundFault when the file is missing or unreadable.
  virtual core::LineList loadBank(int level) = 0;
  // The used-question marks of usedFile ("user\kls1.us"), at most maxLines lines; a missing file
  // gives none.
  virtual core::LineList loadMarks(const std::string& usedFile, int maxLines) = 0;
  // Writing the marks may fail: the game tells the player and plays on with them in memory.
  virtual void saveMarks(const std::string& usedFile, const core::LineList& marks) = 0;
  // The confirmation phrases; false when the file is missing (the built-in phrases stay).
  virtual bool loadPhrases(core::LineList& phrases) = 0;
  // The player's setting: whether the one-time notice about an exhausted level is shown.
  virtual bool exhaustedNoticeOn() = 0;
  virtual int randomBelow(int n) = 0;
};

// The right or wrong picture after a confirmed answer, and how long it stays.
enum class Banner { None, Right, Wrong };
inline constexpr int kRightBannerMs = 1800;
inline constexpr int kWrongBannerMs = 3000;

enum class Notice {
  None,
  SecondChance,  // the wrong answer cost the unused second help
  WrongAnswer,   // the game is lost: noticeText names the right answer
};

// The game screen as the round wants it. Texts are cp1257 and get the letter fallback when
// drawn, except while gameOverTexts is set. The fields after "Once" are events of the last
// operation only: the screen acts on them after drawing the rest.
struct RoundView {
  std::string question;
  std::array<std::string, 3> answers;
  bool gameOverTexts = false;  // the game-over question and Taip/Ne stay as they are
  bool questionShown = false;
  ShownAnswers answersShown{};
  PanelMode panelMode = PanelMode::Start;
  bool panelShown = false, panelTextShown = false, panelButtonShown = false;
  bool yesShown = false, noShown = false;
  std::string panelText;
  std::string yesCaption;
  std::array<bool, 8> ladderLit{};  // [1..7]
  bool ladderShown = false;
  std::int32_t score = 0;
  bool scoreShown = false;
  bool backShown = false, saveShown = false;
  bool helpsShown = false;
  bool removeHelpShown = false, removeHelpCountShown = false;
  int removeHelpLeft = 3;  // the count under the first help
  bool skipHelpShown = false, skipHelpCountShown = false;
  bool cycleDoneShown = false, playAgainShown = false;
  bool gameOver = false;  // the helps do not light up

  // Once.
  Banner banner = Banner::None;
  Notice notice = Notice::None;
  std::string noticeText;  // WrongAnswer
  bool exhaustedNotice = false;
  bool offerResult = false;  // the results table, when the score earns a place
  Result result;
  bool askNextCycle = false;  // ask nextCycleQuestion; answer with nextCycle()
  bool toMenu = false;        // the screen goes back to the menu (with its curtain)
};

class Round : private UsedQuestions::Listener {
 public:
  explicit Round(RoundFiles& files);

  // The player's intents.
  const RoundView& begin();        // the game screen is built: "Pradėti žaidimą" or a restore
  const RoundView& pick(int n);    // answer 1..3 clicked or keyed
  const RoundView& confirm();      // the panel's Taip: start, confirm, go on after a level
  const RoundView& sayNo();        // the panel's Ne
  const RoundView& removeAnswerHelp();
  const RoundView& skipHelp();
  const RoundView& nextCycle(bool goOn);  // the answer to askNextCycle
  const RoundView& playAgain();           // the picture after a finished cycle
  const RoundView& leave();               // back to the menu from the game screen
  const RoundView& menu();                // the menu is shown: the round starts over
  // A saved game to continue: checked already; begin() then builds its screen.
  const RoundView& restore(const core::SavedGame& saved);
  // The running game as a saved-game record, or empty when it cannot be continued. Throws
  // core::TamperDetected when points or helps were changed from outside.
  std::string snapshot() const;
  // The program ends on the game screen: the question drawn ahead was never asked.
  void quit();
  // The player asked not to see the exhausted-level notice again: not in this run either.
  void exhaustedNoticeDeclined() { st_.ExhaustNoticeShown = true; }
  // The letter fallback on the texts the round asks with (its view gets it when drawn).
  void plainLetters();

  const RoundView& view() const { return view_; }
  GameState& state() { return st_; }
  const GameState& state() const { return st_; }
  Result result() const;
  const std::string& nextCycleQuestion() const { return st_.NextCycleQuestion; }
  const core::LineList& bank() const { return bank_; }
  const UsedQuestions& usedQuestions() const { return used_; }

  bool inStartPanel() const { return view_.panelMode == PanelMode::Start; }
  bool inConfirmPanel() const { return view_.panelMode == PanelMode::Confirm; }
  bool inLevelPanel() const { return view_.panelMode == PanelMode::Level; }

 private:
  void clearEvents();
  void loadLevel(int level, bool check);
  void award();
  void finishCycle();
  void drawNext();
  void showQuestion();
  void showDrawn();
  void prepareConfirm();
  void afterRightAnswer();
  void advanceLevel();
  void answerWrong();
  void startNewGame();
  void endCycle();
  std::string confirmationPhrase();
  void showAnswer(int n, bool on) {
    if (n >= 1 && n <= 3) view_.answersShown[static_cast<std::size_t>(n - 1)] = on;
  }
  bool answerShown(int n) const { return n >= 1 && n <= 3 && view_.answersShown[static_cast<std::size_t>(n - 1)]; }
  void lightLadder(int highlight, int unhighlight);

  // The used-question memory's surroundings.
  void marksChanged() override;
  void allQuestionsAsked() override;
  int randomBelow(int n) override { return files_.randomBelow(n); }

  RoundFiles& files_;
  GameState st_;
  RoundView view_;
  core::LineList bank_;     // the level's bank lines
  UsedQuestions used_{st_, *this};
  core::LineList phrases_;  // the confirmation phrases under a header line
  std::string drawnLine_;   // the drawn question's bank line
  int redrawDepth_ = 0;
};

// The relative name of a level's used-question file, the Windows way: "user\kls1.us".
std::string UsedFileName(int level);

}  // namespace model
