// Skin packages: the two colours a skin gives every window, the list of installed skins, and
// the table of bitmap slots that ties skin files to resource names.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace core {

struct SkinColours {
  int tableRed = 11, tableGreen = 50, tableBlue = 75;
  int buttonRed = 13, buttonGreen = 58, buttonBlue = 89;
  // 0x00RRGGBB from the low 8 bits of each value, so 300 acts as 44 and -1 as 255.
  std::uint32_t table() const;
  std::uint32_t button() const;
  // Each byte of button() plus 20, wrapping within the byte.
  std::uint32_t field() const;
};

// Reads spalvos.txt: [Lenteles] Red, Green, Blue and [Mygtukai] Red2, Green2, Blue2, each a
// decimal or "0x" hexadecimal integer. A missing file, section or key, or a value that is not
// an integer, leaves that value at its default.
SkinColours LoadSkinColours(const std::string& spalvosPath);

// The skin names to offer: every subfolder of skinsDir holding "aplinka.txt", and the built-in
// "ProtoVartija", sorted ignoring case. Names are the folder names as stored on disk.
std::vector<std::string> ListSkins(const std::string& skinsDir);

inline constexpr const char* kDefaultSkinName = "ProtoVartija";

// (file name in a skin folder, resource name in protovartija.dll), in loading order: the twenty
// file slots, then the two answer banners, which only the library has (empty file name).
std::vector<std::pair<std::string, std::string>> SkinSlots();

}  // namespace core
