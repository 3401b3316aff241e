// The one-line record of a saved game, and the rules for the names typed for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core {

struct SavedGame {
  int cycle = 1;
  std::int32_t roundPoints = 0;
  int help1Left = 3;
  bool skipHelp = true;
  bool answerShown[3] = {true, true, true};
  int questionNumber = 0;  // as stored: the shown bank index minus 1, or the bank's line count
  bool operator==(const SavedGame&) const = default;
};

int StoredQuestionNumber(int shownQuestionIndex, int bankLines);  // index-1, or bankLines for index 0
std::string BuildSaveRecord(const SavedGame& g);                   // the line, without CR LF

// Validates the whole line before returning anything, so a damaged file never touches the game:
// length >= 10, digits, help count 0..3, flags 0/1, at least one answer shown, points the ladder
// can reach, cycle 1..98, question number + 1 fits an int. *error gets a Lithuanian message.
std::optional<SavedGame> ParseSaveRecord(std::string_view line, std::string* error);

std::string CleanSaveName(std::string_view typed);  // cut and dash switches, "tuscia" for empty
bool SaveNameCharAllowed(unsigned char c);          // the save name field's typing filter
bool PlayerNameCharAllowed(unsigned char c);        // the result window's name filter

}  // namespace core
