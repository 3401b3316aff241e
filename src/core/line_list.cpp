#include "core/line_list.h"

#include "core/files.h"

namespace core {

std::size_t OffsetAfterLines(std::string_view text, int n) {
  std::size_t i = 0;
  for (int line = 0; line < n && i < text.size(); ++line) {
    while (i < text.size() && text[i] != '\r' && text[i] != '\n') ++i;
    if (i < text.size()) i += (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
  }
  return i;
}

std::optional<std::string> ReplaceLine(std::string_view text, int index, std::string_view line) {
  if (index < 0) return std::nullopt;
  const std::size_t start = OffsetAfterLines(text, index);
  if (start >= text.size()) return std::nullopt;
  std::size_t end = start;
  while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
  std::string out;
  out.reserve(text.size() + line.size());
  out.append(text.substr(0, start));
  out.append(line);
  out.append(text.substr(end));
  return out;
}

int LineList::count() const { return static_cast<int>(lines_.size()); }

std::string LineList::get(int i) const {
  if (i < 0 || i >= count()) return {};
  return lines_[static_cast<std::size_t>(i)];
}

void LineList::set(int i, std::string s) {
  if (i < 0 || i >= count()) return;
  lines_[static_cast<std::size_t>(i)] = std::move(s);
}

void LineList::append(std::string s) { lines_.push_back(std::move(s)); }

void LineList::clear() { lines_.clear(); }

void LineList::setText(std::string_view text) {
  lines_.clear();
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines_.emplace_back(text.substr(start, i - start));
      i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  // The text after the last break is a line only when it holds something: the empty line a
  // closing break leaves is not a line of the list.
  if (start < text.size()) lines_.emplace_back(text.substr(start));
}

std::string LineList::text() const {
  std::string out;
  std::size_t size = 0;
  for (const auto& l : lines_) size += l.size() + 2;
  out.reserve(size);
  for (const auto& l : lines_) {
    out += l;
    out += "\r\n";
  }
  return out;
}

void LineList::loadFromFile(const std::string& path) { setText(readWholeFile(path)); }

void LineList::loadFromFile(const std::string& path, int maxLines, std::size_t maxLineLength) {
  lines_ = readFileLines(path, maxLines > 0 ? static_cast<std::size_t>(maxLines) : 0, maxLineLength);
}

void LineList::saveToFile(const std::string& path) const { writeFileAtomic(path, text()); }

}  // namespace core
