#include "core/plain_letters.h"

#include <array>

namespace core {
namespace {

constexpr std::array<std::pair<unsigned char, char>, 22> kPlain = {{
    {0xC0, 'A'}, {0xC1, 'I'}, {0xC6, 'E'}, {0xC8, 'C'}, {0xCB, 'E'}, {0xD0, 'S'}, {0xD8, 'U'}, {0xDB, 'U'},
    {0xDE, 'Z'}, {0xE0, 'a'}, {0xE1, 'i'}, {0xE6, 'e'}, {0xE8, 'c'}, {0xEB, 'e'}, {0xF0, 's'}, {0xF8, 'u'},
    {0xFB, 'u'}, {0xFE, 'z'},
    // Where code page 1252 keeps Š, Ž, š, ž: text typed in that code page loses its carons too.
    {0x8A, 'S'}, {0x8E, 'Z'}, {0x9A, 's'}, {0x9E, 'z'},
}};

constexpr std::array<char, 256> buildMap() {
  std::array<char, 256> m{};
  for (int i = 0; i < 256; ++i) m[static_cast<std::size_t>(i)] = static_cast<char>(i);
  for (auto [from, to] : kPlain) m[from] = to;
  return m;
}
constexpr std::array<char, 256> kMap = buildMap();

}  // namespace

std::string ToPlainLetters(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = kMap[static_cast<unsigned char>(c)];
  return out;
}

}  // namespace core
