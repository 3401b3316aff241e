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

// A damaged library: thrown by the reading steps below, turned into the reason by fromBytes.
struct Damaged {
  std::string why;
};
[[noreturn]] void damaged(std::string why) { throw Damaged{std::move(why)}; }

// What the file's headers say: where the resource tree is in memory, and where the section
// table is in the file.
struct Headers {
  std::uint32_t resourceRva = 0;
  std::uint64_t sectionTable = 0;
  std::uint32_t sectionCount = 0;
};

Headers readHeaders(std::string_view bytes) {
  if (!le::fits(bytes, 0, 64) || bytes[0] != 'M' || bytes[1] != 'Z') damaged("not a Windows library (no MZ header)");
  const std::uint64_t pe = le::u32(bytes, 0x3C);
  if (!le::fits(bytes, pe, 24) || bytes.substr(static_cast<std::size_t>(pe), 4) != std::string_view("PE\0\0", 4))
    damaged("not a Windows library (no PE signature)");
  Headers h;
  h.sectionCount = le::u16(bytes, pe + 6);
  const std::uint32_t optionalSize = le::u16(bytes, pe + 20);
  const std::uint64_t opt = pe + 24;
  if (!le::fits(bytes, opt, optionalSize) || optionalSize < 2) damaged("the optional header is cut short");
  std::uint64_t countAt, dirsAt;  // the data directories' count and first entry, in the optional header
  switch (le::u16(bytes, opt)) {
    case 0x10B:  // PE32
      countAt = 92, dirsAt = 96;
      break;
    case 0x20B:  // PE32+
      countAt = 108, dirsAt = 112;
      break;
    default:
      damaged("unknown optional header kind");
  }
  const std::uint64_t resourceDirAt = dirsAt + 2 * 8;  // data directory 2: resources
  if (optionalSize < resourceDirAt + 8 || le::u32(bytes, opt + countAt) <= 2) damaged("the library has no resources");
  h.resourceRva = le::u32(bytes, opt + resourceDirAt);
  if (h.resourceRva == 0 || le::u32(bytes, opt + resourceDirAt + 4) == 0) damaged("the library has no resources");
  h.sectionTable = opt + optionalSize;
  return h;
}

struct Span {
  std::uint64_t offset, end;
};

// Turns addresses in memory (RVAs) into places in the file, through the section table.
class SectionMap {
 public:
  SectionMap(std::string_view bytes, const Headers& h) : fileSize_(bytes.size()) {
    if (h.sectionCount > kMaxSections) damaged("too many sections");
    if (!le::fits(bytes, h.sectionTable, std::uint64_t{h.sectionCount} * 40)) damaged("the section table is cut short");
    for (std::uint32_t i = 0; i < h.sectionCount; ++i) {
      const std::uint64_t s = h.sectionTable + std::uint64_t{i} * 40;
      sections_.push_back({le::u32(bytes, s + 12), le::u32(bytes, s + 8), le::u32(bytes, s + 16), le::u32(bytes, s + 20)});
    }
  }

  // The file range [offset, end) that holds rva, where end is the end of that section's data
  // present in the file; nullopt when no section's file data covers rva.
  std::optional<Span> find(std::uint32_t rva) const {
    for (const Section& s : sections_) {
      const std::uint64_t size = std::min<std::uint64_t>(s.rawSize, s.virtualSize ? s.virtualSize : s.rawSize);
      if (rva < s.virtualAddress || rva - std::uint64_t{s.virtualAddress} >= size) continue;
      const std::uint64_t fileEnd = std::min<std::uint64_t>(std::uint64_t{s.rawOffset} + size, fileSize_);
      const std::uint64_t offset = std::uint64_t{s.rawOffset} + (rva - s.virtualAddress);
      if (offset >= fileEnd) return std::nullopt;
      return Span{offset, fileEnd};
    }
    return std::nullopt;
  }

 private:
  std::uint64_t fileSize_;
  std::vector<Section> sections_;
};

// The resource tree. Offsets inside it count from its root and must stay in its section.
class ResourceTree {
 public:
  ResourceTree(std::string_view bytes, Span root) : bytes_(bytes), base_(root.offset), limit_(root.end) {}

  struct Directory {
    std::uint64_t first = 0;  // the first entry, in the file
    std::uint32_t named = 0;  // named entries come first, then IDs
    std::uint32_t count = 0;
  };
  std::optional<Directory> directory(std::uint64_t relative) const {
    const std::uint64_t at = base_ + relative;
    if (at < base_ || at + 16 > limit_) return std::nullopt;
    Directory d;
    d.named = le::u16(bytes_, at + 12);
    d.count = d.named + le::u16(bytes_, at + 14);
    d.first = at + 16;
    if (d.first + std::uint64_t{d.count} * 8 > limit_) return std::nullopt;
    return d;
  }
  // An entry's two fields: its name or ID, and where it leads.
  std::uint32_t key(const Directory& d, std::uint32_t i) const { return le::u32(bytes_, d.first + std::uint64_t{i} * 8); }
  std::uint32_t target(const Directory& d, std::uint32_t i) const {
    return le::u32(bytes_, d.first + std::uint64_t{i} * 8 + 4);
  }

  // A resource name (UTF-16, counted) in UTF-8 and upper case.
  std::string name(std::uint32_t relative) const {
    const std::uint64_t at = base_ + relative;
    if (at + 2 > limit_) damaged("a bitmap resource name lies outside the file");
    const std::uint32_t length = le::u16(bytes_, at);
    if (at + 2 + std::uint64_t{length} * 2 > limit_) damaged("a bitmap resource name is cut short");
    if (length > kMaxNameLength) damaged("a bitmap resource name is too long");
    std::string out;
    for (std::uint32_t k = 0; k < length; ++k) appendUtf8(out, le::u16(bytes_, at + 2 + std::uint64_t{k} * 2));
    for (char& c : out) c = upperAscii(c);
    return out;
  }

  // A leaf's data entry: the resource's address and size. Nullopt when it lies outside the tree.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> data(std::uint32_t relative) const {
    const std::uint64_t at = base_ + relative;
    if (at + 16 > limit_) return std::nullopt;
    return std::make_pair(le::u32(bytes_, at), le::u32(bytes_, at + 4));
  }

 private:
  std::string_view bytes_;
  std::uint64_t base_, limit_;
};

// The RT_BITMAP directory's offset in the tree; nullopt when the library has no bitmaps.
std::optional<std::uint32_t> findBitmapDirectory(const ResourceTree& tree) {
  const auto root = tree.directory(0);
  if (!root) damaged("the resource directory is damaged");
  for (std::uint32_t i = root->named; i < root->count; ++i) {  // IDs follow the named entries
    if (tree.key(*root, i) != kRtBitmap) continue;
    const std::uint32_t target = tree.target(*root, i);
    if (!(target & kHighBit)) damaged("the bitmap resource table is damaged");
    return target & ~kHighBit;
  }
  return std::nullopt;
}

struct NamedBitmap {
  std::string name;  // upper case
  Span data;
};

// One named entry of the bitmap directory: its name, and where its first language's data is.
NamedBitmap readBitmapEntry(const ResourceTree& tree, const SectionMap& sections,
                            const ResourceTree::Directory& dir, std::uint32_t i) {
  const std::uint32_t nameRef = tree.key(dir, i), target = tree.target(dir, i);
  if (!(nameRef & kHighBit) || !(target & kHighBit)) damaged("a bitmap resource entry is damaged");
  std::string name = tree.name(nameRef & ~kHighBit);

  const auto languages = tree.directory(target & ~kHighBit);
  if (!languages || languages->count == 0) damaged("the languages of bitmap " + name + " are damaged");
  const std::uint32_t dataRef = tree.target(*languages, 0);
  if (dataRef & kHighBit) damaged("the data of bitmap " + name + " is damaged");
  const auto entry = tree.data(dataRef);
  if (!entry) damaged("the data of bitmap " + name + " lies outside the file");
  const auto [dataRva, dataSize] = *entry;
  const auto data = sections.find(dataRva);
  if (!data || data->offset + dataSize > data->end) damaged("the data of bitmap " + name + " is cut short");
  return {std::move(name), {data->offset, data->offset + dataSize}};
}

// Every named bitmap in the library's order; the first of two equal names wins, as in a lookup
// by Windows.
std::vector<NamedBitmap> readBitmaps(const ResourceTree& tree, const SectionMap& sections) {
  std::vector<NamedBitmap> out;
  const auto bitmaps = findBitmapDirectory(tree);
  if (!bitmaps) return out;  // a library without bitmaps: every lookup finds nothing
  const auto dir = tree.directory(*bitmaps);
  if (!dir) damaged("the bitmap resource table is damaged");
  if (dir->named > kMaxNames) damaged("too many bitmap resources");
  std::set<std::string> seen;
  for (std::uint32_t i = 0; i < dir->named; ++i) {
    NamedBitmap b = readBitmapEntry(tree, sections, *dir, i);
    if (seen.insert(b.name).second) out.push_back(std::move(b));
  }
  return out;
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
  ResourceLibrary lib;
  try {
    const Headers headers = readHeaders(bytes);
    const SectionMap sections(bytes, headers);
    const auto root = sections.find(headers.resourceRva);
    if (!root) damaged("the resource directory lies outside the file");
    for (NamedBitmap& b : readBitmaps(ResourceTree(bytes, *root), sections)) {
      lib.entries_.push_back({std::move(b.name), static_cast<std::size_t>(b.data.offset),
                              static_cast<std::size_t>(b.data.end - b.data.offset)});
    }
  } catch (Damaged& d) {
    return fail(error, std::move(d.why));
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
