#include "core/save_record.h"

#include <limits>

#include "core/cp1257.h"
#include "core/packed_score.h"
#include "core/points.h"

namespace core {

int StoredQuestionNumber(int shownQuestionIndex, int bankLines) {
  // Index 0 would be stored as -1; the line count instead points past the bank, so continuing
  // such a game draws a fresh question.
  return shownQuestionIndex == 0 ? bankLines : shownQuestionIndex - 1;
}

std::string BuildSaveRecord(const SavedGame& g) {
  std::string line = PackScore(g.cycle, g.roundPoints);
  line += std::to_string(g.help1Left);
  line += g.skipHelp ? '1' : '0';
  for (bool shown : g.answerShown) line += shown ? '1' : '0';
  line += std::to_string(g.questionNumber);
  return line;
}

std::optional<SavedGame> ParseSaveRecord(std::string_view line, std::string* error) {
  auto reject = [&](const char* utf8Reason) -> std::optional<SavedGame> {
    if (error) *error = cp("Išsaugotas žaidimas sugadintas: ") + cp(utf8Reason);
    return std::nullopt;
  };
  if (line.size() < 10) return reject("įrašas per trumpas.");
  for (char c : line)
    if (c < '0' || c > '9') return reject("įraše yra ne skaitmenų.");

  SavedGame g;
  auto packed = UnpackScore(line.substr(0, 4));
  if (!packed) return reject("neteisingi taškai.");
  if (packed->cycle > kMaxCycles) return reject("neteisingas ciklo numeris.");
  // A finished cycle is never saved, so its full 7654321 points cannot appear here either.
  if (!IsReachableRoundPoints(packed->roundPoints) || packed->roundPoints >= kCyclePoints)
    return reject("tokių taškų žaidime surinkti neįmanoma.");
  g.cycle = packed->cycle;
  g.roundPoints = packed->roundPoints;

  g.help1Left = line[4] - '0';
  if (g.help1Left > 3) return reject("neteisingas pagalbų skaičius.");
  for (int k = 0; k < 4; ++k)
    if (line[5 + k] > '1') return reject("neteisinga žymė (turi būti 0 arba 1).");
  g.skipHelp = line[5] == '1';
  bool any = false;
  for (int k = 0; k < 3; ++k) any |= (g.answerShown[k] = line[6 + k] == '1');
  if (!any) return reject("nerodomas nė vienas atsakymas.");

  // The question index is the stored number + 1, so that sum must fit as well.
  std::int64_t number = 0;
  for (char c : line.substr(9)) {
    number = number * 10 + (c - '0');
    if (number >= std::numeric_limits<int>::max()) return reject("per didelis klausimo numeris.");
  }
  g.questionNumber = static_cast<int>(number);
  return g;
}

std::string CleanSaveName(std::string_view typed) {
  std::string out;
  bool cut = false;
  bool dash = false;
  for (char ch : typed) {
    auto c = static_cast<unsigned char>(ch);
    // Control characters cannot be part of a file name on any system the game runs on.
    if (std::string_view("?><|*:/\\\".").find(ch) != std::string_view::npos || c < 32 || c == 127) cut = true;
    if (ch == ' ') dash = true;
    if (cut) continue;
    out += dash ? '-' : ch;
  }
  return out.empty() ? std::string("tuscia") : out;
}

bool SaveNameCharAllowed(unsigned char c) {
  return (c >= 64 && c <= 125 && c != 92) || c == 8 || c == 13 || c == 32 || c == 36 || c == 45;
}

bool PlayerNameCharAllowed(unsigned char c) {
  return (c >= 64 && c <= 125 && c != 92) || (c >= '0' && c <= '9') || c == 45 || c == 13 || c == 8 ||
         c == 36 || c == 32;
}

}  // namespace core
