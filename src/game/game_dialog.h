// The frame every secondary window of the game shares: its body, title strip and colours.
#pragma once

#include <string>

#include "game/game.h"
#include "game/widgets.h"

namespace game {

// A dialog-style window of the game: body, title strip, silver title " [?] ProtoVartija".
class GameDialog : public ui::Form {
 public:
  GameDialog(Game& game, const std::string& name, int w, int h, const std::string& title);
  Game& g;
  ui::Shape& Shape1;
  ui::Shape& Shape2;
  ui::Label& Label1;
  // Paints the frame shapes in the skin's table colour.
  void paintFrame();
  // The letter fallback on this window's own captions, for the rest of the run.
  virtual void applyPlainLetters() {}
};

}  // namespace game
