#include "core/token.h"

#include <array>
#include <cstdint>

namespace core {
namespace {

// These constants are shared with the results server; changing any of them makes every token
// unreadable there.
constexpr int kChecksumOffset = 48;
constexpr std::int64_t kChecksumAdjustment = 17;

// Five characters with substitutes of their own. The substitutes are exactly the five codes
// "character - 1" of the same set, permuted with no fixed point, so that together with the
// general "one less" rule the pass is a bijection on bytes and can be undone.
struct Pair {
  unsigned char from, to;
};
constexpr std::array<Pair, 5> kSubstitutes = {{
    {' ', 'z'},   // 32 -> 122 ('{' - 1)
    {'.', '|'},   // 46 -> 124 ('}' - 1)
    {'{', '#'},   // 123 -> 35 ('$' - 1)
    {'}', 0x1F},  // 125 -> 31 (' ' - 1)
    {'$', '-'},   // 36 -> 45 ('.' - 1)
}};

// Digits 0..9 in the first four characters. None of these letters can come out of the character
// pass there, because an entry line starts with four digits.
constexpr std::string_view kDigitLetters = "QmKxTbWfRj";

std::int64_t checksumOf(std::string_view line) {
  std::int64_t sum = 0;
  for (char c : line) sum += static_cast<unsigned char>(c) - kChecksumOffset;
  return sum - kChecksumAdjustment;
}

char forward(unsigned char c) {
  for (const Pair& p : kSubstitutes)
    if (p.from == c) return static_cast<char>(p.to);
  return static_cast<char>(static_cast<unsigned char>(c - 1));
}

char backward(unsigned char c) {
  for (const Pair& p : kSubstitutes)
    if (p.to == c) return static_cast<char>(p.from);
  return static_cast<char>(static_cast<unsigned char>(c + 1));
}

}  // namespace

std::string InternetToken(std::string_view entryLine) {
  std::string message(entryLine);
  message += '.';
  message += std::to_string(checksumOf(entryLine));
  for (char& c : message) c = forward(static_cast<unsigned char>(c));
  for (std::size_t i = 0; i < 4 && i < message.size(); ++i)
    if (message[i] >= '0' && message[i] <= '9') message[i] = kDigitLetters[static_cast<std::size_t>(message[i] - '0')];
  return message;
}

std::optional<std::string> DecodeInternetToken(std::string_view token) {
  std::string message(token);
  for (std::size_t i = 0; i < 4 && i < message.size(); ++i) {
    auto at = kDigitLetters.find(message[i]);
    if (at != std::string_view::npos) message[i] = static_cast<char>('0' + at);
  }
  for (char& c : message) c = backward(static_cast<unsigned char>(c));
  auto dot = message.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  std::string line = message.substr(0, dot);
  if (message.substr(dot + 1) != std::to_string(checksumOf(line))) return std::nullopt;
  return line;
}

std::string PercentEncode(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : bytes) {
    auto c = static_cast<unsigned char>(ch);
    bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

namespace {
std::string_view withoutTrailingSlash(std::string_view base) {
  while (!base.empty() && base.back() == '/') base.remove_suffix(1);
  return base;
}
}  // namespace

std::string ResultPageAddress(std::string_view serverBase, std::string_view token) {
  return std::string(withoutTrailingSlash(serverBase)) + "/top.php?pl=" + PercentEncode(token) + "&n=3";
}

std::string InternetTableAddress(std::string_view serverBase) {
  return std::string(withoutTrailingSlash(serverBase)) + "/top.php";
}

}  // namespace core
