#include "core/game_config.h"

#include <algorithm>

#include "core/cp1257.h"
#include "core/files.h"
#include "core/line_list.h"

namespace core {
namespace {

bool startsWith(std::string_view line, std::string_view prefix) {
  return line.substr(0, prefix.size()) == prefix;
}

// The single value character at a 0-based position; a missing or non-digit one stops the read.
int digitAt(const std::string& path, int lineNo, const std::string& line, std::size_t pos) {
  if (pos < line.size() && line[pos] >= '0' && line[pos] <= '9') return line[pos] - '0';
  throw ConfigError(cp("Klaida nustatymų faile ") + pathForMessage(path) + ", " + std::to_string(lineNo) +
                    cp(" eilutėje „") + line.substr(0, 60) + cp("“: ") +
                    (pos < line.size() ? cp("reikšmė turi būti skaitmuo.") : cp("trūksta reikšmės.")));
}

// The whole value after the key and its separator; anything but a plain number from 0 to 3
// (empty, signed, huge, not a number) is 0.
int scaleValue(const std::string& line) {
  const std::size_t from = std::string_view(kScaleKey).size() + 1;
  if (line.size() <= from || line.size() > from + 3) return 0;
  int v = 0;
  for (std::size_t i = from; i < line.size(); ++i) {
    if (line[i] < '0' || line[i] > '9') return 0;
    v = v * 10 + (line[i] - '0');
  }
  return v <= 3 ? v : 0;
}

}  // namespace

std::string ScaleLine(int scale) { return std::string(kScaleKey) + "=" + std::to_string(scale); }

void ReadGameConfig(const std::string& path, GameConfig& cfg) {
  cfg.alphaBlendOn = 0;
  cfg.exhaustedNoticeOff = 1;
  cfg.skinName = "ProtoVartija";
  cfg.scale = 0;
  // The writers keep every other line and append theirs at the end, so every line of a file they
  // rewrite is read: up to the rewrite bound the whole file, one line at a time. Only a larger
  // file, which no writer touches, is read to its first kConfigLines lines.
  std::string text;
  const auto size = fileSize(path);
  if (size && *size > kRewriteBound) {
    LineList first;
    first.loadFromFile(path, kConfigLines, kConfigLineRoom);
    text = first.text();
  } else {
    text = readWholeFile(path);
  }
  int lineNo = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = at;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    const std::string line = text.substr(at, std::min(end - at, kConfigLineRoom));
    at = OffsetAfterLines(std::string_view(text).substr(at), 1) + at;
    ++lineNo;
    // Four independent tests; the separator character is never examined.
    if (startsWith(line, "alphablend")) cfg.alphaBlendOn = digitAt(path, lineNo, line, 11);
    if (startsWith(line, "rodyti_lnt")) cfg.exhaustedNoticeOff = digitAt(path, lineNo, line, 11);
    if (startsWith(line, "skin")) cfg.skinName = line.size() > 5 ? line.substr(5) : std::string();
    if (startsWith(line, "lt")) cfg.lettersOn = digitAt(path, lineNo, line, 3);
    if (startsWith(line, kScaleKey)) cfg.scale = scaleValue(line);
  }
}

void RewriteGameConfig(const std::string& path, const std::vector<std::string>& droppedPrefixes,
                       const std::vector<std::string>& newLines) {
  // A line break inside a value would write lines of its own that the reader takes as
  // settings (a skin folder named "x<LF>lt=0").
  for (const std::string& l : newLines)
    if (l.find_first_of("\r\n") != std::string::npos)
      throw ConfigError(pathForMessage(path) + cp(": nuostatoje negali būti eilutės pabaigos ženklo"));
  LineList old;
  old.setText(readForRewrite(path));
  LineList out;
  for (const std::string& line : old.lines()) {
    bool dropped = false;
    for (const std::string& p : droppedPrefixes)
      if (startsWith(line, p)) dropped = true;
    if (!dropped) out.append(line);
  }
  for (const std::string& l : newLines) out.append(l);
  out.saveToFile(path);
}

}  // namespace core
