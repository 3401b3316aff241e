// What a window may ask of the rest of the game. A window knows the round, the settings and this
// interface; it does not reach into another window. The game implements it (requests.cpp).
#pragma once

#include <string>

#include "core/save_record.h"
#include "model/round.h"
#include "ui/ui.h"

namespace game {

class Requests {
 public:
  enum class Window { Options, Credits, Exit, Skins };

  virtual ~Requests() = default;
  // The main window, which other windows centre over and follow.
  virtual ui::Form& mainForm() = 0;
  virtual void showWindow(Window which) = 0;
  // The yes/no dialog; true for "Taip".
  virtual bool askYesNo(const std::string& question) = 0;
  // The one-button notice with its standing texts (the lost second help), over the main window.
  virtual void showSecondChanceNotice() = 0;
  // The notice with these texts; its standing texts come back afterwards.
  virtual void showNotice(const std::string& text, const std::string& button) = 0;
  virtual void restoreNoticeTexts() = 0;
  virtual void showExhaustedNotice() = 0;
  virtual void showBestResults() = 0;
  // The results table for a finished game: the name when it earns a place, else the offer of the
  // internet table.
  virtual void offerResult(const model::Result& result) = 0;
  virtual void openSavedGames(bool toSave) = 0;
  virtual void continueGame(const core::SavedGame& saved) = 0;
  // The curtain between the menu and the game screen.
  virtual void closeCurtain() = 0;
  virtual bool curtainStep() = 0;  // true once the curtain is closed
  virtual void openCurtain(int interval) = 0;
  virtual void primeCurtain() = 0;
  virtual void moveCurtainAlong() = 0;
  // Links in the browser.
  virtual void openWebSite() = 0;
  virtual void openAuthorMail() = 0;
  virtual void openHelpPage() = 0;
  virtual void openInternetResults() = 0;
  // The letters fallback over every window's captions.
  virtual void applyPlainLetters() = 0;
  virtual void programEnds() = 0;  // the exit dialog ends the program
};

}  // namespace game
