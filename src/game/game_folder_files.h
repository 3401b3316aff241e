// The round's files in the game folder: the level banks, the used-question marks and the
// confirmation phrases, with the player's setting and the game's dice.
#pragma once

#include <set>
#include <string>

#include "model/round.h"

namespace game {

class Game;

class GameFolderFiles : public model::RoundFiles {
 public:
  explicit GameFolderFiles(Game& game) : g_(game) {}

  core::LineList loadBank(int level) override;
  core::LineList loadMarks(const std::string& usedFile, int maxLines) override;
  void saveMarks(const std::string& usedFile, const core::LineList& marks) override;
  bool loadPhrases(core::LineList& phrases) override;
  bool exhaustedNoticeOn() override;
  int randomBelow(int n) override;

 private:
  Game& g_;
  std::set<std::string> unsavedMarks_;  // marks files the player was told could not be saved
};

}  // namespace game
