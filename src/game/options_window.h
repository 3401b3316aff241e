// OptionsWindow: fades, Lithuanian letters and the five keys; KeyCaptureWindow: waits for a key press.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "game/game_dialog.h"

namespace game {

// A point on the screen.
struct ScreenPoint {
  int x = 0;
  int y = 0;
};

class OptionsWindow : public GameDialog {  // Toptions
 public:
  explicit OptionsWindow(Game& game);
  void applyPlainLetters() override;

  ui::CheckBox& Box2;  // Lithuanian letters
  ui::Label& Label3;
  ui::CheckBox& Box1;  // fade effects
  ui::Label& Label2;
  ui::Shape& Shape3;
  ui::Label& Label7;
  ui::Label& Label6;
  ui::Label& Label8;
  ui::Label& Label9;
  ui::Label& Label12;
  ui::Label& Label13;
  Button key1;    // Label10 on Shape6
  Button key2;    // Label14 on Shape7
  Button key3;    // Label15 on Shape8
  Button keyYes;  // Label17 on Shape10
  Button keyNo;   // Label18 on N
  Button defaults;  // Label5 on Shape4
  Button gerai;     // Label4 on Shape5
  ui::Label& Label10;
  ui::Label& Label14;
  ui::Label& Label15;
  ui::Label& Label17;
  ui::Label& Label18;
  ui::Label& Label5;
  ui::Label& Label4;

  // The key labels in the order of KeyCodes: answer 1, 2, 3, yes / continue, no.
  std::array<ui::Label*, 5> keyLabels() const;

  void FormShow();
  // Asks for a key for binding `index` (order of KeyCodes) and clears equal captions in its group.
  void KeyLabelClick(int index);
  void DefaultsClick();  // "Pagrindiniai parametrai"
  void GeraiClick();

 private:
  void LoadKeyConfig();
  void SaveKeyConfig();
  std::optional<ScreenPoint> lastPress_;  // where the pointer went down on a key label
  bool restartDue_ = false;               // the letters came back on; only a new run shows them
};

class KeyCaptureWindow : public GameDialog {  // Tklavisas
 public:
  explicit KeyCaptureWindow(Game& game);
  ui::Label& Label2;
  // Shows the window modally near the pointer (over the options window when the pointer is
  // not known) until a key with a name is pressed; returns that name (CapturedKeyName).
  std::string Capture(std::optional<ScreenPoint> pointer);
  void FormKeyDown(int vk);
  const std::string& capturedKeyName() const { return keyName_; }

 private:
  std::string keyName_;  // CapturedKeyName
};

// Replaces the Lithuanian letters in the covered captions of every window, for the rest of the run.

}  // namespace game
