// The line lists the engine keeps its working data in (question bank, used-question marks,
// confirmation phrases, readme). Out-of-range reads give "" and out-of-range writes do nothing;
// the engine relies on both.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace core {

// Where the text after the first `n` lines begins (their breaks included; lines as LineList
// splits them): text.size() when the text has no more.
std::size_t OffsetAfterLines(std::string_view text, int n);
// The text with line `index` replaced by `line` and every other byte as it was; nullopt when
// the text has no such line.
std::optional<std::string> ReplaceLine(std::string_view text, int index, std::string_view line);

class LineList {
 public:
  LineList() = default;
  explicit LineList(std::vector<std::string> lines) : lines_(std::move(lines)) {}

  int count() const;                       // a final empty line is not counted
  std::string get(int i) const;            // "" at or beyond the end, or for i < 0
  void set(int i, std::string s);          // does nothing at or beyond the end / negative
  void append(std::string s);
  void clear();
  const std::vector<std::string>& lines() const { return lines_; }

  void setText(std::string_view text);     // splits on CR LF, LF or CR; trailing break adds no line
  std::string text() const;                // every line followed by CR LF

  void loadFromFile(const std::string& path);      // throws FileError; replaces all
  // Only the first `maxLines` lines, each cut to `maxLineLength` bytes (readFileLines).
  void loadFromFile(const std::string& path, int maxLines, std::size_t maxLineLength);
  void saveToFile(const std::string& path) const;  // writeFileAtomic(text())

  bool operator==(const LineList&) const = default;

 private:
  std::vector<std::string> lines_;
};

}  // namespace core
