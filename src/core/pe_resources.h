// The bitmaps of a Windows resource library (the default skin's protovartija.dll), read with
// our own parser of the file format so that the skin works the same on every platform.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

class ResourceLibrary {
 public:
  // nullopt with a reason (in English, for logs and tests) when the file is missing, is not a
  // resource library, or is damaged in any way that touches the bitmap resources.
  static std::optional<ResourceLibrary> open(const std::string& path, std::string* error);
  static std::optional<ResourceLibrary> fromBytes(std::string bytes, std::string* error);

  // The DIB (info header, palette, pixels) of the named RT_BITMAP resource; the name is matched
  // ignoring case. nullopt when the library has no such bitmap.
  std::optional<std::string> bitmapDib(std::string_view name) const;
  // Upper-case names in the library's order.
  std::vector<std::string> bitmapNames() const;

 private:
  struct Entry {
    std::string name;  // upper case
    std::size_t offset = 0;
    std::size_t size = 0;
  };
  std::string bytes_;
  std::vector<Entry> entries_;
};

}  // namespace core
