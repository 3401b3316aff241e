// SavedGamesWindow: saves the running game under a name, and lists saved games to continue or delete.
#pragma once

#include <string>

#include "game/game_dialog.h"

namespace game {

class SavedGamesWindow : public GameDialog {  // TLoadas
 public:
  explicit SavedGamesWindow(Game& game);
  void applyPlainLetters() override;

  // The main window's "Išsaugoti" (and the exit dialog's save button) and its menu item
  // "Tęsti žaidimą": set the mode, point the list at the saved-games folder, show modally.
  void openToSave();
  void openToContinue();

  static std::string SaveTitle();
  static std::string ContinueTitle();
  static std::string Notice();
  static std::string OverwriteQuestion(const std::string& name);

  ui::FileListBox& list;
  Button testi;      // Label2 on Shape3, continue mode
  Button trinti;     // Label6 on Shape6, save mode
  ui::Label& Label5;  // "Įveskite pavadinimą:"
  ui::Edit& Edit1;
  Button issaugoti;  // Label4 on Shape5, save mode
  Button atsaukti;   // Label3 on Shape4
  ui::Shape& Shape7;
  ui::Label& Label7;  // the notice about continued games
  ui::Label& Label2;
  ui::Label& Label3;
  ui::Label& Label4;
  ui::Label& Label6;

  void FormShow();
  void FormActivate();
  void listClick();
  void Edit1KeyPress(char& ch);
  void Label4Click();  // save
  void Label2Click();  // continue
  void Label6Click();  // delete
  void Label3Click();  // cancel

  bool saveMode() const { return saveMode_; }
  std::string folder() const;  // the saved-games folder, native spelling

 private:
  // Creates the folder when it is missing; false (after telling the player) when it cannot be.
  bool prepareFolder();
  void open(bool save);
  void setTitle(const std::string& title);
  bool saveMode_ = true;
};

}  // namespace game
