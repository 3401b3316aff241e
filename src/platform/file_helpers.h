// What both systems' file code shares and that needs no system call: splitting lines as they
// stream in, and recognising the temporaries of writeFileAtomic by name. Only the platform
// implementation files include this.
#pragma once

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::detail {

// Every separator of `separators` written as `separator`, one between two parts; a leading pair
// (a network path on Windows) stays a pair.
inline std::string joinSeparators(std::string_view path, std::string_view separators, char separator) {
  std::string out;
  out.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (separators.find(path[i]) == std::string_view::npos)
      out += path[i];
    else if (out.empty() || out.back() != separator || i == 1)
      out += separator;
  }
  return out;
}

// Collects lines from chunks of a file: breaks are CR LF, LF or CR (as LineList splits them),
// at most `maxLines` lines, each cut to `maxLineLength` bytes. No more bytes are taken than
// that many lines of that length with their breaks can hold, or a few megabytes when that is
// more (a few overlong lines still let the lines after them through): an endless line (a sparse
// file is one line of zeros) ends the reading there.
class LineCollector {
 public:
  LineCollector(std::size_t maxLines, std::size_t maxLineLength)
      : maxLines_(maxLines),
        maxLineLength_(maxLineLength),
        maxBytes_(byteBound(maxLines, maxLineLength)) {}

  bool full() const { return lines_.size() >= maxLines_ || taken_ >= maxBytes_; }

  void feed(const char* data, std::size_t n) {
    for (std::size_t i = 0; i < n && !full(); ++i) {
      ++taken_;
      const char c = data[i];
      if (afterCr_) {
        afterCr_ = false;
        if (c == '\n') continue;
      }
      if (c == '\r' || c == '\n') {
        lines_.push_back(std::move(line_));
        line_.clear();
        inLine_ = false;
        afterCr_ = c == '\r';
        continue;
      }
      inLine_ = true;
      if (line_.size() < maxLineLength_) line_.push_back(c);
    }
  }

  std::vector<std::string> finish() {
    if (inLine_ && lines_.size() < maxLines_) lines_.push_back(std::move(line_));
    return std::move(lines_);
  }

 private:
  static constexpr std::size_t kUnbounded = static_cast<std::size_t>(-1);
  static constexpr std::size_t kLeastBytes = std::size_t(4) << 20;
  static std::size_t byteBound(std::size_t lines, std::size_t length) {
    if (lines >= kUnbounded / 4 || length >= kUnbounded / 4) return kUnbounded;
    const std::size_t perLine = length + 2;
    const std::size_t format = lines + 1 > kUnbounded / perLine ? kUnbounded : (lines + 1) * perLine;
    return format < kLeastBytes ? kLeastBytes : format;
  }
  std::size_t maxLines_;
  std::size_t maxLineLength_;
  std::size_t maxBytes_;
  std::size_t taken_ = 0;
  std::vector<std::string> lines_;
  std::string line_;
  bool afterCr_ = false;  // an LF right after a CR ends no second line
  bool inLine_ = false;   // bytes since the last break
};

// "<digits>" at `pos`, ending at the end of `s` (stop == 0) or at `stop`; the value through `value`.
inline bool digitsAt(std::string_view s, std::size_t& pos, char stop, unsigned long long& value) {
  const std::size_t start = pos;
  value = 0;
  while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) {
    if (value > 1'000'000'000'000ULL) return false;
    value = value * 10 + static_cast<unsigned>(s[pos] - '0');
    ++pos;
  }
  if (pos == start) return false;
  if (stop == 0) return pos == s.size();
  if (pos >= s.size() || s[pos] != stop) return false;
  ++pos;
  return true;
}

// The name a temporary "<name>.tmp<pid>-<n>-<n>" stands for, and its writer's process id.
inline bool parseTemporary(std::string_view entry, std::string& target, unsigned long& pid) {
  const std::size_t at = entry.rfind(".tmp");
  if (at == std::string_view::npos || at == 0) return false;
  std::size_t pos = at + 4;
  unsigned long long id = 0, salt = 0, counter = 0;
  if (!digitsAt(entry, pos, '-', id) || !digitsAt(entry, pos, '-', salt) || !digitsAt(entry, pos, 0, counter))
    return false;
  if (id == 0 || id > 0x7FFFFFFFULL) return false;
  target.assign(entry.substr(0, at));
  pid = static_cast<unsigned long>(id);
  return true;
}

}  // namespace platform::detail
