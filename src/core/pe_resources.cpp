#include "core/pe_resources.h"

#include <algorithm>
#include <set>

#include "core/files.h"
#include "core/le_bytes.h"

namespace core {
namespace {

constexpr std::uint32_t kRtBitmap = 2;
constexpr std::uint32_t kHighBit = 0x80000000u;
// A skin library holds a couple of dozen bitmaps; these bounds only keep hostile files cheap.
constexpr std::uint64_t kMaxFileSize = 256ull << 20;
constexpr std::uint32_t kMaxSections = 96;
constexpr std::uint32_t kMaxNames = 4096;
constexpr std::uint32_t kMaxNameLength = 256;

struct Section {
  std::uint32_t virtualAddress;
  std::uint32_t virtualSize;
  std::uint32_t rawSize;
  std::uint32_t rawOffset;
};

char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

void appendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::optional<ResourceLibrary> fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return std::nullopt;
}

}  // namespace

std::optional<ResourceLibrary> ResourceLibrary::open(const std::string& path, std::string* error) {
  // A pipe or a device under the library's name would block the start-up for ever.
  if (!fileExists(path)) return fail(error, "cannot open " + path + " (not a regular file)");
  std::string bytes;
  try {
    bytes = readWholeFile(path);
  } catch (const FileError&) {
    return fail(error, "cannot read " + path);
  }
  if (bytes.size() > kMaxFileSize) return fail(error, path + " is too large for a resource library");
  return fromBytes(std::move(bytes), error);
}

std::optional<ResourceLibrary> ResourceLibrary::fromBytes(std::string bytes, std::string* error) {
  if (!le::fits(bytes, 0, 64) || bytes[0] != 'M' || bytes[1] != 'Z') return fail(error, "not a Windows library (no MZ header)");
  const std::uint64_t pe = le::u32(bytes, 0x3C);
  if (!le::fits(bytes, pe, 24) || bytes.compare(static_cast<std::size_t>(pe), 4, std::string_view("PE\0\0", 4)) != 0)
    return fail(error, "not a Windows library (no PE signature)");
  const std::uint32_t sectionCount = le::u16(bytes, pe + 6);
  const std::uint32_t optionalSize = le::u16(bytes, pe + 20);
  const std::uint64_t opt = pe + 24;
  if (!le::fits(bytes, opt, optionalSize) || optionalSize < 2) return fail(error, "the optional header is cut short");
  const std::uint32_t magic = le::u16(bytes, opt);
  std::uint64_t countAt, dirsAt;
  if (magic == 0x10B) {
    countAt = 92, dirsAt = 96;
  } else if (magic == 0x20B) {
    countAt = 108, dirsAt = 112;
  } else {
    return fail(error, "unknown optional header kind");
  }
  const std::uint64_t resourceDirAt = dirsAt + 2 * 8;  // data directory 2: resources
  if (optionalSize < resourceDirAt + 8 || le::u32(bytes, opt + countAt) <= 2) return fail(error, "the library has no resources");
  const std::uint32_t resourceRva = le::u32(bytes, opt + resourceDirAt);
  if (resourceRva == 0 || le::u32(bytes, opt + resourceDirAt + 4) == 0) return fail(error, "the library has no resources");

  if (sectionCount > kMaxSections) return fail(error, "too many sections");
  const std::uint64_t table = opt + optionalSize;
  if (!le::fits(bytes, table, std::uint64_t{sectionCount} * 40)) return fail(error, "the section table is cut short");
  std::vector<Section> sections;
  for (std::uint32_t i = 0; i < sectionCount; ++i) {
    const std::uint64_t s = table + std::uint64_t{i} * 40;
    sections.push_back({le::u32(bytes, s + 12), le::u32(bytes, s + 8), le::u32(bytes, s + 16), le::u32(bytes, s + 20)});
  }
  // The file range [offset, end) that holds rva, where end is the end of that section's data
  // present in the file; nullopt when no section's file data covers rva.
  struct Span {
    std::uint64_t offset, end;
  };
  auto map = [&](std::uint32_t rva) -> std::optional<Span> {
    for (const Section& s : sections) {
      const std::uint64_t size = std::min<std::uint64_t>(s.rawSize, s.virtualSize ? s.virtualSize : s.rawSize);
      if (rva < s.virtualAddress || rva - std::uint64_t{s.virtualAddress} >= size) continue;
      const std::uint64_t fileEnd = std::min<std::uint64_t>(std::uint64_t{s.rawOffset} + size, bytes.size());
      const std::uint64_t offset = std::uint64_t{s.rawOffset} + (rva - s.virtualAddress);
      if (offset >= fileEnd) return std::nullopt;
      return Span{offset, fileEnd};
    }
    return std::nullopt;
  };
  const auto root = map(resourceRva);
  if (!root) return fail(error, "the resource directory lies outside the file");
  const std::uint64_t base = root->offset, limit = root->end;

  // Offsets inside the resource tree count from its root and must stay in its section.
  auto directory = [&](std::uint64_t relative, std::uint64_t& first, std::uint32_t& named,
                       std::uint32_t& count) -> bool {
    const std::uint64_t at = base + relative;
    if (at < base || at + 16 > limit) return false;
    named = le::u16(bytes, at + 12);
    count = named + le::u16(bytes, at + 14);
    first = at + 16;
    return first + std::uint64_t{count} * 8 <= limit;
  };

  std::uint64_t first;
  std::uint32_t named, count;
  if (!directory(0, first, named, count)) return fail(error, "the resource directory is damaged");
  std::optional<std::uint64_t> bitmaps;
  for (std::uint32_t i = named; i < count; ++i) {  // IDs follow the named entries
    const std::uint64_t e = first + std::uint64_t{i} * 8;
    if (le::u32(bytes, e) == kRtBitmap) {
      const std::uint32_t target = le::u32(bytes, e + 4);
      if (!(target & kHighBit)) return fail(error, "the bitmap resource table is damaged");
      bitmaps = target & ~kHighBit;
      break;
    }
  }
  ResourceLibrary lib;
  if (!bitmaps) {
    lib.bytes_ = std::move(bytes);
    return lib;  // a library without bitmaps: every lookup finds nothing
  }
  if (!directory(*bitmaps, first, named, count)) return fail(error, "the bitmap resource table is damaged");
  if (named > kMaxNames) return fail(error, "too many bitmap resources");
  std::set<std::string> seen;  // the first of two equal names wins, as in a lookup by Windows
  for (std::uint32_t i = 0; i < named; ++i) {
    const std::uint64_t e = first + std::uint64_t{i} * 8;
    const std::uint32_t nameRef = le::u32(bytes, e), target = le::u32(bytes, e + 4);
    if (!(nameRef & kHighBit) || !(target & kHighBit)) return fail(error, "a bitmap resource entry is damaged");
    const std::uint64_t nameAt = base + (nameRef & ~kHighBit);
    if (nameAt + 2 > limit) return fail(error, "a bitmap resource name lies outside the file");
    const std::uint32_t length = le::u16(bytes, nameAt);
    if (nameAt + 2 + std::uint64_t{length} * 2 > limit) return fail(error, "a bitmap resource name is cut short");
    if (length > kMaxNameLength) return fail(error, "a bitmap resource name is too long");
    std::string name;
    for (std::uint32_t k = 0; k < length; ++k) {
      const std::uint32_t c = le::u16(bytes, nameAt + 2 + std::uint64_t{k} * 2);
      appendUtf8(name, c);
    }
    for (char& c : name) c = upperAscii(c);

    std::uint64_t langFirst;
    std::uint32_t langNamed, langCount;
    if (!directory(target & ~kHighBit, langFirst, langNamed, langCount) || langCount == 0)
      return fail(error, "the languages of bitmap " + name + " are damaged");
    const std::uint32_t dataRef = le::u32(bytes, langFirst + 4);
    if (dataRef & kHighBit) return fail(error, "the data of bitmap " + name + " is damaged");
    const std::uint64_t dataEntry = base + dataRef;
    if (dataEntry + 16 > limit) return fail(error, "the data of bitmap " + name + " lies outside the file");
    const std::uint32_t dataRva = le::u32(bytes, dataEntry), dataSize = le::u32(bytes, dataEntry + 4);
    const auto data = map(dataRva);
    if (!data || data->offset + dataSize > data->end) return fail(error, "the data of bitmap " + name + " is cut short");
    if (seen.insert(name).second)
      lib.entries_.push_back({std::move(name), static_cast<std::size_t>(data->offset), static_cast<std::size_t>(dataSize)});
  }
  lib.bytes_ = std::move(bytes);
  return lib;
}

std::optional<std::string> ResourceLibrary::bitmapDib(std::string_view name) const {
  std::string wanted(name);
  for (char& c : wanted) c = upperAscii(c);
  for (const Entry& e : entries_)
    if (e.name == wanted) return bytes_.substr(e.offset, e.size);
  return std::nullopt;
}

std::vector<std::string> ResourceLibrary::bitmapNames() const {
  std::vector<std::string> names;
  for (const Entry& e : entries_) names.push_back(e.name);
  return names;
}

}  // namespace core
