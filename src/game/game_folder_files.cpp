#include "game/game_folder_files.h"

#include <cstdio>

#include "core/cp1257.h"
#include "core/files.h"
#include "core/question.h"
#include "game/game.h"

namespace game {

namespace {
// Longer than any line of a marks file: its header, "[!] Nekeisti sio failo!".
constexpr std::size_t kMarkLineRoom = 64;
}  // namespace

core::LineList GameFolderFiles::loadBank(int level) {
  const std::string path = g_.levelBankPath(level);
  if (!core::fileExists(path)) throw model::RoundFault(core::MissingLevelFileMessage(path));
  core::LineList bank;
  try {
    core::LoadQuestionFile(bank, path);
  } catch (const core::FileError&) {
    throw model::RoundFault(core::MissingLevelFileMessage(path));
  }
  return bank;
}

// A missing used-question file counts as an empty one: every question not yet asked.
core::LineList GameFolderFiles::loadMarks(const std::string& usedFile, int maxLines) {
  const std::string path = g_.path("\\" + usedFile);
  core::LineList marks;
  if (core::fileExists(path)) marks.loadFromFile(path, maxLines, kMarkLineRoom);
  return marks;
}

// The marks are the game's memory of asked questions, not the player's work: when the folder
// cannot take them (read-only, full, another user's) the game tells the player once per file and
// plays on with the marks in memory, rather than stopping in the middle of a move.
void GameFolderFiles::saveMarks(const std::string& usedFile, const core::LineList& marks) {
  const std::string path = g_.path("\\" + usedFile);
  try {
    // The lines past those read name no question, but they are the file's: they stay.
    std::string text = marks.text();
    if (core::fileExists(path)) {
      const std::string old = core::readForRewrite(path);
      text.append(old, core::OffsetAfterLines(old, marks.count()));
    }
    core::writeFileAtomic(path, text);
  } catch (const core::FileError& e) {
    if (unsavedMarks_.insert(path).second) {
      g_.message(std::string(e.what()) + "\n" +
                 core::cp("Žaidimas tęsiamas, bet užduoti klausimai nebus įsiminti kitam kartui."));
    } else {
      std::fprintf(stderr, "%s\n", core::toUtf8(e.what()).c_str());
    }
  }
}

bool GameFolderFiles::loadPhrases(core::LineList& phrases) {
  const std::string path = g_.path("\\klausimai.txt");
  if (!core::fileExists(path)) return false;
  // A heading and phrases: no more is read.
  phrases.loadFromFile(path, 1000, 256);
  return true;
}

bool GameFolderFiles::exhaustedNoticeOn() { return g_.cfg.ExhaustedNoticeOff == 0; }

int GameFolderFiles::randomBelow(int n) { return g_.randomBelow(n); }

}  // namespace game
