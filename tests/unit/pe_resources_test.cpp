#include "core/pe_resources.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <fstream>
#include <random>
#include <set>

#include "core/bitmap.h"
#include "core/le_bytes.h"
#include "core/skin_colours.h"

namespace {

namespace le = core::le;

// Both are made by the build (tools/skinart): the default skin's library in the game folder,
// the bitmaps it was packed from, and a two-bitmap library small enough to cut at every length.
const std::string kLibrary = PV_BUILD_DIR "/game/protovartija.dll";
const std::string kLibrarySources = PV_BUILD_DIR "/tools/skinart/default/";
const std::string kFixture = PV_BUILD_DIR "/tools/skinart/fixture/fixture.dll";

std::optional<std::string> slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

#define LOAD_OR_SKIP(var, path)                                                   \
  const auto var##_opt = slurp(path);                                             \
  if (!var##_opt) GTEST_SKIP() << path << " is missing: build the target skins"; \
  const std::string& var = *var##_opt

// Where the headers of a well-formed PE32+ library lie, for aiming damage at them.
struct Places {
  std::size_t pe, optional, sectionTable, rsrc;
};
Places placesOf(const std::string& dll) {
  Places p{};
  p.pe = le::u32(dll, 0x3C);
  p.optional = p.pe + 24;
  p.sectionTable = p.optional + le::u16(dll, p.pe + 20);
  for (std::size_t i = 0; i < le::u16(dll, p.pe + 6); ++i) {
    const std::size_t sec = p.sectionTable + i * 40;
    if (dll.compare(sec, 5, ".rsrc") == 0) p.rsrc = le::u32(dll, sec + 20);
  }
  return p;
}

TEST(ResourceLibrary, BuiltLibraryHoldsEverySlotUnderItsName) {
  LOAD_OR_SKIP(dll, kLibrary);
  std::string error;
  const auto lib = core::ResourceLibrary::fromBytes(dll, &error);
  ASSERT_TRUE(lib) << error;
  std::set<std::string> names;
  for (const std::string& n : lib->bitmapNames()) names.insert(n);
  for (const auto& [file, resource] : core::SkinSlots()) {
    EXPECT_TRUE(names.count(resource)) << resource;
    const auto dib = lib->bitmapDib(resource);
    ASSERT_TRUE(dib) << resource;
    EXPECT_TRUE(core::decodeDib(*dib, &error)) << resource << ": " << error;
  }
  EXPECT_EQ(names.size(), core::SkinSlots().size());
  EXPECT_FALSE(lib->bitmapDib("NERA"));
}

TEST(ResourceLibrary, BitmapPixelsEqualTheirSourceAndNamesIgnoreCase) {
  LOAD_OR_SKIP(source, kLibrarySources + "LOGO.bmp");
  std::string error;
  const auto lib = core::ResourceLibrary::open(kLibrary, &error);
  ASSERT_TRUE(lib) << error;
  const auto dib = lib->bitmapDib("logo");
  ASSERT_TRUE(dib);
  const auto fromLibrary = core::decodeDib(*dib);
  const auto fromFile = core::decodeBmpFile(source);
  ASSERT_TRUE(fromLibrary && fromFile);
  EXPECT_EQ(fromLibrary->width, fromFile->width);
  EXPECT_EQ(fromLibrary->height, fromFile->height);
  EXPECT_EQ(fromLibrary->pixels, fromFile->pixels);
  EXPECT_EQ(lib->bitmapDib("Logo"), dib);
}

TEST(ResourceLibrary, MissingOrForeignFilesAreErrors) {
  std::string error;
  EXPECT_FALSE(core::ResourceLibrary::open(PV_BUILD_DIR "/no/such/protovartija.dll", &error));
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_FALSE(core::ResourceLibrary::fromBytes("BM not a library at all, just some text", &error));
  EXPECT_FALSE(error.empty());
}

TEST(ResourceLibrary, SameLibraryWithA32BitHeaderReadsAlike) {
  LOAD_OR_SKIP(dll, kFixture);
  // Rewrite the optional header as PE32: its data directories start 16 bytes earlier.
  const Places p = placesOf(dll);
  std::string pe32 = dll;
  le::put16(pe32, p.optional, 0x10B);
  const std::size_t optionalSize = le::u16(dll, p.pe + 20);
  pe32.replace(p.optional + 92, optionalSize - 108 + 16, dll.substr(p.optional + 108, optionalSize - 108) + std::string(16, '\0'));
  std::string error;
  const auto a = core::ResourceLibrary::fromBytes(dll, &error);
  const auto b = core::ResourceLibrary::fromBytes(pe32, &error);
  ASSERT_TRUE(a && b) << error;
  EXPECT_EQ(a->bitmapNames(), (std::vector<std::string>{"B1", "LOGO"}));
  EXPECT_EQ(b->bitmapNames(), a->bitmapNames());
  EXPECT_EQ(b->bitmapDib("LOGO"), a->bitmapDib("LOGO"));
  const auto logo = core::decodeDib(*a->bitmapDib("LOGO"));
  ASSERT_TRUE(logo);
  EXPECT_EQ(logo->pixels, (std::vector<std::uint32_t>{0x102030, 0xFF0000, 0x102030, 0x102030, 0x102030, 0x00FF00}));
}

TEST(ResourceLibrary, EveryTruncationIsAnErrorNeverACrash) {
  LOAD_OR_SKIP(dll, kFixture);
  ASSERT_LT(dll.size(), 64u * 1024);
  // The bitmaps are the last thing in the file: any cut loses part of them, or the headers.
  std::size_t opened = 0;
  for (std::size_t len = 0; len < dll.size(); ++len) {
    std::string error;
    const auto lib = core::ResourceLibrary::fromBytes(dll.substr(0, len), &error);
    if (!lib) {
      EXPECT_FALSE(error.empty()) << len;
      continue;
    }
    ++opened;
    for (const std::string& name : lib->bitmapNames()) ASSERT_TRUE(lib->bitmapDib(name));
  }
  // Only cuts in the section's zero padding after the data can still be read.
  EXPECT_LT(opened, 512u);
}

TEST(ResourceLibrary, AimedDamageIsAnError) {
  LOAD_OR_SKIP(dll, kFixture);
  const Places p = placesOf(dll);
  ASSERT_NE(p.rsrc, 0u);
  const std::size_t resourceDir = p.optional + 112 + 16;
  // The root directory has one ID entry (bitmaps), pointing to the bitmap directory.
  const std::size_t bitmapDir = p.rsrc + (le::u32(dll, p.rsrc + 16 + 4) & 0x7FFFFFFF);
  const std::size_t firstName = bitmapDir + 16;
  const std::size_t langDir = p.rsrc + (le::u32(dll, firstName + 4) & 0x7FFFFFFF);
  const std::size_t dataEntry = p.rsrc + le::u32(dll, langDir + 16 + 4);
  struct Case {
    const char* name;
    std::size_t at;
    std::uint32_t value;
    int width;
  };
  const std::vector<Case> cases = {
      {"PE header offset past the end", 0x3C, 0xFFFFFFF0u, 4},
      {"PE header offset at the last bytes", 0x3C, static_cast<std::uint32_t>(dll.size() - 2), 4},
      {"unknown optional header", p.optional, 0x1234, 2},
      {"optional header too small", p.pe + 20, 8, 2},
      {"optional header past the end", p.pe + 20, 0xFFFF, 2},
      {"thousands of sections", p.pe + 6, 0xFFFF, 2},
      {"no data directories", p.optional + 108, 0, 4},
      {"resources outside every section", resourceDir, 0x7FFFFFF0u, 4},
      {"root claims 65535 entries", p.rsrc + 14, 0xFFFF, 2},
      {"bitmap directory offset past the section", p.rsrc + 16 + 4, 0xFFFFFFF0u, 4},
      {"bitmap names claim 65535 entries", bitmapDir + 12, 0xFFFF, 2},
      {"name offset past the section", firstName, 0xFFFFFFF0u, 4},
      {"language directory at the bitmap directory", firstName + 4, le::u32(dll, p.rsrc + 16 + 4), 4},
      {"data entry offset past the section", langDir + 16 + 4, 0x7FFFFFF0u, 4},
      {"data outside every section", dataEntry, 0x7FFFFFF0u, 4},
      {"data larger than the file", dataEntry + 4, 0xFFFFFFF0u, 4},
  };
  for (const Case& c : cases) {
    std::string bad = dll;
    if (c.width == 4) le::put32(bad, c.at, c.value);
    else le::put16(bad, c.at, static_cast<std::uint16_t>(c.value));
    std::string error;
    EXPECT_FALSE(core::ResourceLibrary::fromBytes(bad, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

TEST(ResourceLibrary, RandomDamageNeverCrashes) {
  LOAD_OR_SKIP(dll, kFixture);
  std::mt19937 rng(2004);
  for (int i = 0; i < 20000; ++i) {
    std::string bad = dll;
    const int changes = 1 + static_cast<int>(rng() % 6);
    for (int k = 0; k < changes; ++k) {
      // Mostly the headers and the resource tree, where damage changes what is read.
      const std::size_t at = rng() % 2 ? rng() % 0x200 : rng() % bad.size();
      bad[at] = static_cast<char>(rng());
    }
    std::string error;
    if (const auto lib = core::ResourceLibrary::fromBytes(bad, &error)) {
      for (const std::string& name : lib->bitmapNames()) {
        const auto dib = lib->bitmapDib(name);
        ASSERT_TRUE(dib);
        core::decodeDib(*dib);
      }
    } else {
      ASSERT_FALSE(error.empty());
    }
  }
}

}  // namespace

#ifndef _WIN32  // named pipes of this kind exist only on POSIX systems
TEST(ResourceLibrary, NamedPipeIsRefusedWithoutWaiting) {
  const std::string fifo = std::string(::testing::TempDir()) + "pv-fifo-" + std::to_string(::getpid()) + ".dll";
  ::unlink(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  ::alarm(20);  // a hang ends the test run instead of stalling it
  std::string error;
  EXPECT_FALSE(core::ResourceLibrary::open(fifo, &error));
  EXPECT_FALSE(error.empty());
  ::alarm(0);
  ::unlink(fifo.c_str());
}
#endif
