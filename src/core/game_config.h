// game.cfg: five settings, one "key=value" line each; writers keep the lines that are not theirs.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace core {

struct GameConfig {
  int alphaBlendOn = 0;
  int exhaustedNoticeOff = 1;
  std::string skinName = "ProtoVartija";
  int lettersOn = 1;
  int scale = 0;  // mastelis: the windows' scale the player chose, 1 to 3; 0 automatic
};

// The main window's design size. Both programs choose their scale for it, so that Diegiklis
// shows at the scale the game will.
inline constexpr int kMainWindowWidth = 640;
inline constexpr int kMainWindowHeight = 480;

// The key of the scale line, and the line a writer appends for a scale.
inline constexpr const char* kScaleKey = "mastelis";
std::string ScaleLine(int scale);

// What of a game.cfg past the rewrite bound (which no writer touches) is read: a setting is one
// short line. A file the writers rewrite is read whole.
inline constexpr int kConfigLines = 1024;
inline constexpr std::size_t kConfigLineRoom = 1024;

struct ConfigError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Resets the settings but lettersOn, then reads line by line. A scale value that is not a
// whole number from 0 to 3 means automatic, without a message. Throws FileError
// for a missing file and ConfigError (Lithuanian, naming the line) for a value character that
// is missing or not a digit; what was read before the bad line stays in cfg.
void ReadGameConfig(const std::string& path, GameConfig& cfg);

// Drops every line starting with one of droppedPrefixes (case-sensitive), appends newLines and
// writes the file whole. Throws FileError when the file cannot be read; nothing is written then.
void RewriteGameConfig(const std::string& path, const std::vector<std::string>& droppedPrefixes,
                       const std::vector<std::string>& newLines);

}  // namespace core
