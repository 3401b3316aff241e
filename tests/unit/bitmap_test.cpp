#include "core/bitmap.h"

#include "core/cp1257.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "core/le_bytes.h"

namespace {

namespace le = core::le;

// How a test picture is stored; written here by hand from the format's description.
struct Layout {
  int bpp = 24;
  std::uint32_t compression = 0;
  int headerSize = 40;
  bool topDown = false;
  std::vector<std::uint32_t> masks;    // after a 40-byte header, or inside a larger one
  std::vector<std::uint32_t> palette;  // 0x00RRGGBB
};

// The core header has no colour count: its palette always has 2^bpp entries.
std::vector<std::uint32_t> paletteOf(const Layout& l) {
  std::vector<std::uint32_t> p = l.palette;
  if (l.headerSize == 12) p.resize(std::size_t{1} << l.bpp, 0);
  return p;
}

// The DIB with `stored` values (palette indices or packed pixels), top row first.
std::string makeDib(const Layout& l, int w, int h, const std::vector<std::uint32_t>& stored) {
  std::string s;
  le::append32(s, static_cast<std::uint32_t>(l.headerSize));
  if (l.headerSize == 12) {
    le::append16(s, static_cast<std::uint32_t>(w));
    le::append16(s, static_cast<std::uint32_t>(h));
    le::append16(s, 1);
    le::append16(s, static_cast<std::uint32_t>(l.bpp));
  } else {
    le::append32(s, static_cast<std::uint32_t>(w));
    le::append32(s, static_cast<std::uint32_t>(l.topDown ? -h : h));
    le::append16(s, 1);
    le::append16(s, static_cast<std::uint32_t>(l.bpp));
    le::append32(s, l.compression);
    le::append32(s, 0);  // image size
    le::append32(s, 2835);
    le::append32(s, 2835);
    le::append32(s, static_cast<std::uint32_t>(l.palette.size()));
    le::append32(s, 0);
    for (std::uint32_t m : l.masks) le::append32(s, m);
    s.resize(std::max<std::size_t>(s.size(), static_cast<std::size_t>(l.headerSize)), '\0');
  }
  for (std::uint32_t c : paletteOf(l)) {
    s += static_cast<char>(c & 0xFF);
    s += static_cast<char>(c >> 8 & 0xFF);
    s += static_cast<char>(c >> 16 & 0xFF);
    if (l.headerSize != 12) s += '\0';
  }
  const std::size_t stride = (static_cast<std::size_t>(w) * l.bpp + 31) / 32 * 4;
  for (int r = 0; r < h; ++r) {
    const int y = l.topDown ? r : h - 1 - r;
    std::string row(stride, '\0');
    for (int x = 0; x < w; ++x) {
      const std::uint32_t v = stored[static_cast<std::size_t>(y) * w + x];
      if (l.bpp < 8) {
        const std::size_t bit = static_cast<std::size_t>(x) * l.bpp;
        row[bit / 8] = static_cast<char>(row[bit / 8] | v << (8 - l.bpp - bit % 8));
      } else {
        for (int k = 0; k < l.bpp / 8; ++k) row[static_cast<std::size_t>(x) * (l.bpp / 8) + k] = static_cast<char>(v >> (8 * k));
      }
    }
    s += row;
  }
  return s;
}

std::string makeFile(const Layout& l, int w, int h, const std::vector<std::uint32_t>& stored) {
  const std::string dib = makeDib(l, w, h, stored);
  const std::size_t headers =
      static_cast<std::size_t>(l.headerSize) + (l.headerSize == 40 ? l.masks.size() * 4 : 0) +
      paletteOf(l).size() * (l.headerSize == 12 ? 3 : 4);
  std::string s = "BM";
  le::append32(s, static_cast<std::uint32_t>(14 + dib.size()));
  le::append32(s, 0);
  le::append32(s, static_cast<std::uint32_t>(14 + headers));
  return s + dib;
}

// The test picture, 3 x 2, top row first: red green blue / white black yellow.
const std::vector<std::uint32_t> kPicture = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0xFFFF00};

std::vector<std::uint32_t> pack(std::uint32_t (*f)(std::uint32_t)) {
  std::vector<std::uint32_t> out;
  for (std::uint32_t c : kPicture) out.push_back(f(c));
  return out;
}
std::uint32_t r(std::uint32_t c) { return c >> 16 & 0xFF; }
std::uint32_t g(std::uint32_t c) { return c >> 8 & 0xFF; }
std::uint32_t b(std::uint32_t c) { return c & 0xFF; }

struct DepthCase {
  const char* name;
  Layout layout;
  std::vector<std::uint32_t> stored;
};

std::vector<DepthCase> depthCases() {
  // A scrambled palette, so that an index is never its colour's position in the picture.
  const std::vector<std::uint32_t> palette = {0x000000, 0xFFFF00, 0x0000FF, 0xFFFFFF, 0x00FF00, 0xFF0000};
  const std::vector<std::uint32_t> indices = {5, 4, 2, 3, 0, 1};
  std::vector<DepthCase> cases = {
      {"24-bit", {24}, kPicture},
      {"32-bit", {32}, kPicture},
      {"8-bit", {8, 0, 40, false, {}, palette}, indices},
      {"4-bit", {4, 0, 40, false, {}, palette}, indices},
      {"8-bit core header", {8, 0, 12, false, {}, palette}, indices},
      {"16-bit 5-5-5", {16}, pack([](std::uint32_t c) { return (r(c) >> 3) << 10 | (g(c) >> 3) << 5 | b(c) >> 3; })},
      {"16-bit bitfields 5-6-5",
       {16, 3, 40, false, {0xF800, 0x07E0, 0x001F}, {}},
       pack([](std::uint32_t c) { return (r(c) >> 3) << 11 | (g(c) >> 2) << 5 | b(c) >> 3; })},
      // Masks in an unusual byte order prove that they are honoured.
      {"32-bit bitfields",
       {32, 3, 40, false, {0x000000FF, 0x0000FF00, 0x00FF0000}, {}},
       pack([](std::uint32_t c) { return r(c) | g(c) << 8 | b(c) << 16; })},
      {"32-bit bitfields in a V5 header",
       {32, 3, 124, false, {0x000000FF, 0x0000FF00, 0x00FF0000}, {}},
       pack([](std::uint32_t c) { return r(c) | g(c) << 8 | b(c) << 16; })},
  };
  std::vector<DepthCase> all;
  for (const DepthCase& c : cases) {
    all.push_back(c);
    if (c.layout.headerSize != 12) {  // the core header has no top-down form
      DepthCase td = c;
      td.layout.topDown = true;
      all.push_back(td);
    }
  }
  return all;
}

TEST(Bitmap, DecodesEveryDepthBothRowOrders) {
  for (const DepthCase& c : depthCases()) {
    SCOPED_TRACE(std::string(c.name) + (c.layout.topDown ? ", top-down" : ", bottom-up"));
    std::string error;
    const std::string file = makeFile(c.layout, 3, 2, c.stored);
    const auto bmp = core::decodeBmpFile(file, &error);
    ASSERT_TRUE(bmp) << error;
    EXPECT_EQ(bmp->width, 3);
    EXPECT_EQ(bmp->height, 2);
    EXPECT_EQ(bmp->pixels, kPicture);
    // The same picture as a resource stores it: no file header.
    const auto dib = core::decodeDib(file.substr(14), &error);
    ASSERT_TRUE(dib) << error;
    EXPECT_EQ(dib->pixels, kPicture);
  }
}

TEST(Bitmap, OneBitAndMidScaleChannels) {
  // 1 bit: 9 pixels wide spans two bytes of a row.
  const std::vector<std::uint32_t> bits = {1, 0, 1, 1, 0, 0, 1, 0, 1};
  const auto bmp = core::decodeBmpFile(makeFile({1, 0, 40, false, {}, {0x102030, 0xA0B0C0}}, 9, 1, bits));
  ASSERT_TRUE(bmp);
  for (int x = 0; x < 9; ++x) EXPECT_EQ(bmp->at(x, 0), bits[x] ? 0xA0B0C0u : 0x102030u) << x;

  // 5-6-5 green 32 of 63 widens to 129; 5-bit red 16 of 31 to 131.
  const auto mid = core::decodeBmpFile(makeFile({16, 3, 40, false, {0xF800, 0x07E0, 0x001F}, {}}, 1, 1, {16u << 11 | 32u << 5}));
  ASSERT_TRUE(mid);
  EXPECT_EQ(mid->at(0, 0), 131u << 16 | 129u << 8);
}

TEST(Bitmap, PaletteIndexBeyondThePaletteIsBlack) {
  const auto bmp = core::decodeBmpFile(makeFile({8, 0, 40, false, {}, {0xFFFFFF, 0x808080}}, 3, 1, {0, 7, 1}));
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->pixels, (std::vector<std::uint32_t>{0xFFFFFF, 0x000000, 0x808080}));
}

TEST(Bitmap, EncodeRoundTripsWithRowPadding) {
  core::Bitmap in;
  in.width = 5;
  in.height = 3;
  for (std::uint32_t i = 0; i < 15; ++i) in.pixels.push_back(i * 0x0F0D0B + 0x010203);
  const std::string file = core::encodeBmp24(in);
  EXPECT_EQ(file.size(), 54u + 16u * 3u);  // rows of 15 bytes padded to 16
  std::string error;
  const auto out = core::decodeBmpFile(file, &error);
  ASSERT_TRUE(out) << error;
  EXPECT_EQ(out->width, 5);
  EXPECT_EQ(out->height, 3);
  EXPECT_EQ(out->pixels, in.pixels);
}

TEST(Bitmap, HostileHeadersAreRefused) {
  const std::string good = makeFile({24}, 3, 2, kPicture);
  const std::string paletted = makeFile({8, 0, 40, false, {}, {0, 0xFFFFFF}}, 3, 2, {0, 1, 0, 1, 0, 1});
  struct Case {
    const char* name;
    std::string bytes;
  };
  auto with = [](std::string s, std::size_t at, std::uint32_t v) {
    le::put32(s, at, v);
    return s;
  };
  auto with16 = [](std::string s, std::size_t at, std::uint32_t v) {
    le::put16(s, at, v);
    return s;
  };
  const std::vector<Case> cases = {
      {"empty", ""},
      {"not a bitmap", "XM" + good.substr(2)},
      {"unknown header size", with(good, 14, 1000)},
      {"header size past the end", with(good, 14, 0xFFFFFFFF)},
      {"zero width", with(good, 18, 0)},
      {"negative width", with(good, 18, static_cast<std::uint32_t>(-3))},
      {"zero height", with(good, 22, 0)},
      {"most negative height", with(good, 22, 0x80000000u)},
      {"too wide", with(good, 18, 9000)},
      {"huge but absent pixels", with(with(good, 18, 8192), 22, 8192)},
      {"two planes", with16(good, 26, 2)},
      {"7 bits per pixel", with16(good, 28, 7)},
      {"run-length compressed", with(good, 30, 1)},
      {"bit fields on 24 bits", with(good, 30, 3)},
      {"pixel offset past the end", with(good, 10, 0xFFFFFFF0u)},
      {"pixel offset inside the header", with(good, 10, 20)},
      {"palette larger than the depth", with(paletted, 46, 300)},
      {"palette cut short", paletted.substr(0, 54 + 4)},
      {"pixels cut short", good.substr(0, good.size() - 13)},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(core::decodeBmpFile(c.bytes, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
  EXPECT_FALSE(core::decodeDib(good.substr(14, 30)));
}

// Eight megabytes of 1-bit pixels would unpack to a quarter of a gigabyte: a skin of twenty such
// files could take the memory of the whole machine.
TEST(Bitmap, SmallFileThatUnpacksHugeIsRefused) {
  const std::string huge = makeFile({1, 0, 40, false, {}, {0, 0xFFFFFF}}, 4096, 2048, std::vector<std::uint32_t>(4096 * 2048, 1));
  std::string error;
  EXPECT_FALSE(core::decodeBmpFile(huge, &error));
  EXPECT_EQ(error, core::cp("paveikslėlis per didelis"));
  const std::string large = makeFile({1, 0, 40, false, {}, {0, 0xFFFFFF}}, 2048, 2048, std::vector<std::uint32_t>(2048 * 2048, 1));
  const auto ok = core::decodeBmpFile(large);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->at(2047, 2047), 0xFFFFFFu);
}

TEST(Bitmap, EveryTruncationIsRefusedUntilOnlyPaddingIsMissing) {
  const std::string file = makeFile({8, 0, 40, false, {}, {0, 0xFFFFFF}}, 3, 2, {0, 1, 0, 1, 0, 1});
  // Rows are 3 bytes padded to 4; a missing pad after the last row is forgiven.
  for (std::size_t len = 0; len < file.size(); ++len)
    EXPECT_EQ(core::decodeBmpFile(std::string_view(file).substr(0, len)).has_value(), len >= file.size() - 1) << len;
}

TEST(Bitmap, RandomDamageNeverCrashes) {
  const std::vector<std::string> seeds = {makeFile({24}, 3, 2, kPicture),
                                          makeFile({4, 0, 40, false, {}, {0, 0xFF, 0xFF00}}, 7, 3, std::vector<std::uint32_t>(21, 2)),
                                          makeFile({16, 3, 40, false, {0xF800, 0x07E0, 0x001F}, {}}, 2, 2, {1, 2, 3, 4})};
  std::mt19937 rng(1257);
  for (int i = 0; i < 6000; ++i) {
    std::string s = seeds[static_cast<std::size_t>(i) % seeds.size()];
    const int changes = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < changes; ++k) s[rng() % s.size()] = static_cast<char>(rng());
    if (const auto bmp = core::decodeBmpFile(s)) {
      ASSERT_GT(bmp->width, 0);
      ASSERT_EQ(bmp->pixels.size(), static_cast<std::size_t>(bmp->width) * static_cast<std::size_t>(bmp->height));
    }
    core::decodeDib(std::string_view(s).substr(14));
  }
}

}  // namespace
