#include "core/avi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "avi_writer.h"
#include "core/le_bytes.h"

namespace {

namespace le = core::le;

// Chunks written by hand from the container's description, independent of the encoder.
std::string chunk(const std::string& id, const std::string& data) {
  std::string s = id;
  le::append32(s, static_cast<std::uint32_t>(data.size()));
  s += data;
  if (data.size() % 2) s += '\0';
  return s;
}
std::string list(const std::string& type, const std::string& contents) { return chunk("LIST", type + contents); }

std::string bitmapInfo(int w, int h, int bpp, std::uint32_t compression, const std::vector<std::uint32_t>& palette) {
  std::string s;
  le::append32(s, 40);
  le::append32(s, static_cast<std::uint32_t>(w));
  le::append32(s, static_cast<std::uint32_t>(h));
  le::append16(s, 1);
  le::append16(s, static_cast<std::uint32_t>(bpp));
  le::append32(s, compression);
  for (int i = 0; i < 3; ++i) le::append32(s, 0);
  le::append32(s, static_cast<std::uint32_t>(palette.size()));
  le::append32(s, 0);
  for (std::uint32_t c : palette) le::append32(s, c);
  return s;
}

std::string streamList(const std::string& type, const std::string& strf) {
  std::string strh = type;
  strh.resize(56, '\0');
  return list("strl", chunk("strh", strh) + chunk("strf", strf));
}

std::string mainHeader(std::uint32_t usPerFrame) {
  std::string avih;
  le::append32(avih, usPerFrame);
  avih.resize(56, '\0');
  return chunk("avih", avih);
}

// A whole clip from its stream lists and the contents of its 'movi' list.
std::string clip(const std::string& streams, const std::string& movi, std::uint32_t us = 50000) {
  return chunk("RIFF", "AVI " + list("hdrl", mainHeader(us) + streams) + list("movi", movi));
}

// A 3 x 2 clip of four colours; frame k shifts the colours by k.
avimaker::AviSource smallSource(int w = 3, int h = 2, int frames = 3) {
  avimaker::AviSource s;
  s.width = w;
  s.height = h;
  s.microSecondsPerFrame = 66667;
  s.palette = {0x102030, 0xFF0000, 0x00FF00, 0x0000FF};
  for (int k = 0; k < frames; ++k) {
    std::vector<std::uint8_t> f;
    for (int i = 0; i < w * h; ++i) f.push_back(static_cast<std::uint8_t>((i + k) % 4));
    s.frames.push_back(f);
  }
  return s;
}

void expectFramesMatch(const avimaker::AviSource& s, const core::AviClip& c) {
  ASSERT_EQ(c.width, s.width);
  ASSERT_EQ(c.height, s.height);
  ASSERT_EQ(c.frames.size(), s.frames.size());
  for (std::size_t k = 0; k < s.frames.size(); ++k) {
    ASSERT_EQ(c.frames[k].pixels.size(), s.frames[k].size());
    for (std::size_t i = 0; i < s.frames[k].size(); ++i)
      ASSERT_EQ(c.frames[k].pixels[i], s.palette[s.frames[k][i]]) << "frame " << k << " pixel " << i;
  }
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string ourClipPath() { return std::string(PV_BUILD_DIR) + "/game/avi/apie.avi"; }

TEST(Avi, EveryFormatReadsBackWhatWasWritten) {
  // Odd widths exercise row padding; 300 pixels exceed the longest RLE run and literal.
  std::vector<std::uint8_t> wide(300 * 2);
  for (std::size_t i = 0; i < wide.size(); ++i) wide[i] = i < 290 ? 1 : static_cast<std::uint8_t>(i % 4);
  avimaker::AviSource big = smallSource(300, 2, 1);
  big.frames = {wide};
  for (auto format : {avimaker::AviFormat::Raw8, avimaker::AviFormat::Rle8, avimaker::AviFormat::Raw24}) {
    for (const avimaker::AviSource& s : {smallSource(), smallSource(5, 3, 2), smallSource(1, 1, 1), big}) {
      SCOPED_TRACE(static_cast<int>(format));
      std::string error;
      auto c = core::decodeAvi(avimaker::encodeAvi(s, format), &error);
      ASSERT_TRUE(c) << error;
      EXPECT_EQ(c->microSecondsPerFrame, s.microSecondsPerFrame);
      expectFramesMatch(s, *c);
    }
  }
}

TEST(Avi, FrameTimeIsKeptWithinSaneBounds) {
  core::AviClip c;
  for (auto [us, ms] : std::vector<std::pair<std::uint32_t, int>>{
           {66667, 67}, {100000, 100}, {0, 10}, {1, 10}, {4000000000u, 10000}}) {
    c.microSecondsPerFrame = us;
    EXPECT_EQ(c.frameMilliseconds(), ms) << us;
  }
  // Without the main header's frame time, the stream's rate gives it.
  const auto pal = std::vector<std::uint32_t>{0x000000};
  std::string strh = "vids";
  strh.resize(56, '\0');
  le::put32(strh, 20, 1);   // scale
  le::put32(strh, 24, 25);  // rate: 25 frames a second
  std::string raw(4, '\0');
  const std::string file = chunk("RIFF", "AVI " + list("hdrl", mainHeader(0) +
                                                              list("strl", chunk("strh", strh) +
                                                                               chunk("strf", bitmapInfo(1, 1, 8, 0, pal)))) +
                                             list("movi", chunk("00db", raw)));
  auto clipRead = core::decodeAvi(file);
  ASSERT_TRUE(clipRead);
  EXPECT_EQ(clipRead->frameMilliseconds(), 40);
}

TEST(Avi, RleJumpsAndEmptyChunksKeepThePreviousPicture) {
  const std::vector<std::uint32_t> pal = {0x000000, 0x111111, 0x222222};
  const std::string strf = bitmapInfo(4, 2, 8, 1, pal);
  // Frame 1: bottom row 1 1 1 1, top row 2 2 2 2.
  const std::string f1 = std::string("\x04\x01\x00\x00\x04\x02\x00\x01", 8);
  // Frame 2: jump two right on the bottom row, paint one pixel 2, stop.
  const std::string f2 = std::string("\x00\x02\x02\x00\x01\x02\x00\x01", 8);
  const std::string file = clip(streamList("vids", strf), chunk("00dc", f1) + chunk("00dc", f2) + chunk("00dc", ""));
  std::string error;
  auto c = core::decodeAvi(file, &error);
  ASSERT_TRUE(c) << error;
  ASSERT_EQ(c->frames.size(), 3u);
  const std::vector<std::uint32_t> first = {0x222222, 0x222222, 0x222222, 0x222222,
                                            0x111111, 0x111111, 0x111111, 0x111111};
  std::vector<std::uint32_t> second = first;
  second[6] = 0x222222;
  EXPECT_EQ(c->frames[0].pixels, first);
  EXPECT_EQ(c->frames[1].pixels, second);
  EXPECT_EQ(c->frames[2].pixels, second);
}

TEST(Avi, TopDownFramesAndOtherStreamsAndRecordLists) {
  const std::vector<std::uint32_t> pal = {0x000000, 0xABCDEF};
  // An audio stream first: the video is stream 01, and its frames sit inside a 'rec ' list.
  std::string rows = std::string("\x01\x00\x00\x00", 4) + std::string("\x00\x00\x00\x00", 4);
  const std::string file =
      clip(streamList("auds", std::string(18, '\0')) + streamList("vids", bitmapInfo(1, -2, 8, 0, pal)),
           chunk("JUNK", "xyz") + list("rec ", chunk("01wb", "sound") + chunk("00db", "not video") +
                                                 chunk("01db", rows)));
  std::string error;
  auto c = core::decodeAvi(file, &error);
  ASSERT_TRUE(c) << error;
  ASSERT_EQ(c->frames.size(), 1u);
  EXPECT_EQ(c->frames[0].pixels, (std::vector<std::uint32_t>{0xABCDEF, 0x000000}));
}

TEST(Avi, DamagedOrHostileClipsAreRefusedWithAReason) {
  const std::vector<std::uint32_t> pal = {0x000000, 0x111111};
  const std::string rle = bitmapInfo(2, 2, 8, 1, pal);
  const std::string raw = bitmapInfo(2, 2, 8, 0, pal);
  const std::string rows(8, '\0');
  const std::string vids = streamList("vids", raw);
  struct Case {
    const char* what;
    std::string file;
    const char* reason;
  };
  std::string deep = chunk("00db", rows);
  for (int i = 0; i < 8; ++i) deep = list("rec ", deep);
  std::string badRiff = clip(vids, chunk("00db", rows));
  le::put32(badRiff, 4, 0xFFFFFFF0);
  std::string badInner = clip(vids, chunk("00db", rows));
  le::put32(badInner, badInner.find("00db") + 4, 1000);
  std::string manyFrames;
  for (int i = 0; i < 10001; ++i) manyFrames += chunk("00db", "");
  const std::vector<Case> cases = {
      {"empty", "", "per trumpas"},
      {"not riff", std::string(64, 'x'), "nėra AVI"},
      {"riff size beyond the file", badRiff, "nepilnas"},
      {"chunk size beyond its list", badInner, "išeina už savo sąrašo"},
      {"nėra antraščių", chunk("RIFF", "AVI " + list("movi", chunk("00db", rows))), "nėra antraščių"},
      {"no main header", chunk("RIFF", "AVI " + list("hdrl", vids) + list("movi", "")), "pagrindinės antraštės"},
      {"no video", clip(streamList("auds", "x"), chunk("00db", rows)), "nėra vaizdo"},
      {"nėra kadrų duomenų", chunk("RIFF", "AVI " + list("hdrl", mainHeader(1) + vids)), "nėra kadrų duomenų"},
      {"nėra kadrų", clip(vids, chunk("01db", rows)), "nėra kadrų"},
      {"nested too deeply", clip(vids, deep), "per giliai"},
      {"zero width", clip(streamList("vids", bitmapInfo(0, 2, 8, 0, pal)), ""), "nėra taškų"},
      {"huge", clip(streamList("vids", bitmapInfo(100000, 2, 8, 0, pal)), ""), "per didel"},
      {"16 bits", clip(streamList("vids", bitmapInfo(2, 2, 16, 0, {})), ""), "8 ir 24 bitų"},
      {"RLE4", clip(streamList("vids", bitmapInfo(2, 2, 8, 2, pal)), ""), "nesuspausti ir RLE8"},
      {"RLE top-down", clip(streamList("vids", bitmapInfo(2, -2, 8, 1, pal)), ""), "iš viršaus į apačią"},
      {"palette count too big", clip(streamList("vids", bitmapInfo(2, 2, 8, 0, std::vector<std::uint32_t>(257))), ""),
       "didesnė, nei"},
      {"short format", clip(streamList("vids", "tiny"), ""), "formatas nepilnas"},
      {"short raw frame", clip(vids, chunk("00db", "abc")), "kadras nepilnas"},
      {"index past the palette", clip(vids, chunk("00db", std::string(8, '\x05'))), "už paletės galo"},
      {"RLE run past the row", clip(streamList("vids", rle), chunk("00dc", std::string("\x03\x01", 2))), "eilutės galo"},
      {"RLE past the last row", clip(streamList("vids", rle), chunk("00dc", std::string("\0\0\0\0\0\0\x01\x01", 8))),
       "paskutinės eilutės"},
      {"RLE jump out", clip(streamList("vids", rle), chunk("00dc", std::string("\0\x02\x09\x00", 4))), "išeina už kadro"},
      {"RLE literal cut", clip(streamList("vids", rle), chunk("00dc", std::string("\0\x04\x01", 3))), "taškų seka"},
      {"too many pixels", clip(streamList("vids", bitmapInfo(4096, 4096, 8, 1, pal)), chunk("00dc", "") + chunk("00dc", "")),
       "per didel"},
      {"per daug kadrų", clip(vids, manyFrames), "per daug kadrų"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(core::decodeAvi(c.file, &error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
}

// The clip the build puts into the game folder: one silent video stream of RLE8 frames, each a
// key frame listed in the index, so any frame can be shown without the ones before it.
TEST(Avi, OurClipIsAPlainRle8ClipWithAnIndex) {
  const std::string file = readFile(ourClipPath());
  ASSERT_FALSE(file.empty()) << ourClipPath();
  std::string error;
  auto c = core::decodeAvi(file, &error);
  ASSERT_TRUE(c) << error;
  EXPECT_GE(c->frames.size(), 39u);
  EXPECT_EQ(c->width, 38);
  EXPECT_EQ(c->height, 43);
  EXPECT_NE(c->frames[0].pixels, c->frames[10].pixels);

  ASSERT_EQ(file.substr(0, 4), "RIFF");
  ASSERT_EQ(file.substr(8, 4), "AVI ");
  EXPECT_EQ(file.substr(12, 4), "LIST");
  EXPECT_EQ(file.substr(20, 8), "hdrlavih");
  const std::size_t strh = file.find("strh");
  ASSERT_NE(strh, std::string::npos);
  EXPECT_EQ(file.substr(strh + 8, 4), "vids");
  EXPECT_EQ(file.find("auds"), std::string::npos);  // silent
  const std::size_t strf = file.find("strf");
  ASSERT_NE(strf, std::string::npos);
  EXPECT_EQ(le::u32(file, strf + 8 + 16), 1u);  // BI_RLE8

  // Every index entry points at its frame chunk, counted from the 'movi' type.
  const std::size_t movi = file.find("movi");
  const std::size_t idx1 = file.find("idx1");
  ASSERT_NE(movi, std::string::npos);
  ASSERT_NE(idx1, std::string::npos);
  const std::uint32_t entries = le::u32(file, idx1 + 4) / 16;
  EXPECT_EQ(entries, c->frames.size());
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::size_t e = idx1 + 8 + i * 16;
    EXPECT_EQ(file.substr(e, 4), "00dc");
    EXPECT_EQ(le::u32(file, e + 4), 0x10u);  // key frame
    const std::size_t at = movi + le::u32(file, e + 8);
    ASSERT_LT(at + 8, file.size());
    EXPECT_EQ(file.substr(at, 4), "00dc");
    EXPECT_EQ(le::u32(file, at + 4), le::u32(file, e + 12));
  }
}

TEST(Avi, EveryCutOfOurClipIsRefused) {
  const std::string file = readFile(ourClipPath());
  ASSERT_FALSE(file.empty());
  for (std::size_t n = 0; n < file.size(); ++n) {
    std::string error;
    ASSERT_FALSE(core::decodeAvi(std::string_view(file).substr(0, n), &error)) << n;
    ASSERT_FALSE(error.empty());
  }
}

// A cut whose outer size was mended, and bytes changed at random, reach the inner checks; the
// reader must answer every one of them without a crash (the sanitizers watch this).
TEST(Avi, MendedCutsAndFlippedBytesNeverBreakTheReader) {
  const std::string file = readFile(ourClipPath());
  ASSERT_FALSE(file.empty());
  for (std::size_t n = 12; n < file.size(); ++n) {
    std::string cut = file.substr(0, n);
    le::put32(cut, 4, static_cast<std::uint32_t>(n - 8));
    auto c = core::decodeAvi(cut);
    if (c) {
      for (const auto& f : c->frames) ASSERT_EQ(f.pixels.size(), std::size_t(c->width) * std::size_t(c->height));
    }
  }
  std::mt19937 rng(1257);
  for (int round = 0; round < 3000; ++round) {
    std::string damaged = file;
    const int flips = 1 + round % 4;
    for (int i = 0; i < flips; ++i) {
      const std::size_t at = rng() % (round % 2 ? 400 : damaged.size());  // headers more often
      damaged[at] = static_cast<char>(rng());
    }
    auto c = core::decodeAvi(damaged);
    if (c) {
      ASSERT_FALSE(c->frames.empty());
    }
  }
}

TEST(Avi, EncoderRefusesInconsistentSources) {
  avimaker::AviSource s = smallSource();
  s.frames[1].pop_back();
  EXPECT_THROW(avimaker::encodeAvi(s, avimaker::AviFormat::Rle8), std::invalid_argument);
  s = smallSource();
  s.frames[0][0] = 9;
  EXPECT_THROW(avimaker::encodeAvi(s, avimaker::AviFormat::Raw8), std::invalid_argument);
  s = smallSource();
  s.palette.clear();
  EXPECT_THROW(avimaker::encodeAvi(s, avimaker::AviFormat::Raw24), std::invalid_argument);
}

}  // namespace
