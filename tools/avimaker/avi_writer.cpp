/*
 * Turns a palette and a series of indexed frames into the bytes of an AVI file, built as strings
 * from the inside out. encodeAvi first refuses sources that the later steps could not handle, then
 * encodes each frame through frameData and enters it in both the movie data and the index. The
 * headers come after that, because they hold the size of the largest frame. The helpers chunk and
 * list put an id and a byte length before each block, so a block must be complete before it is
 * wrapped.
 */
#include "avi_writer.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <string_view>

#include "core/avi.h"
#include "core/le_bytes.h"

namespace avimaker {
namespace {

// The values the reader looks for.
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kAvifHasIndex = 0x10;
constexpr std::uint32_t kAviifKeyFrame = 0x10;

// Throws instead of cutting a size down to the 32 bits that the file format has for it.
std::uint32_t size32(std::size_t n) {
  if (n > 0xFFFFFFF0u) throw std::invalid_argument("the clip is too large for one file");
  return static_cast<std::uint32_t>(n);
}
// The length counts the data without the padding byte: 3 bytes of data are stored as 4 but
// recorded as 3. The padding keeps the next chunk on an even offset.
std::string chunk(std::string_view id, std::string_view data) {
  std::string s(id);
  core::le::append32(s, size32(data.size()));
  s += data;
  if (data.size() % 2 != 0) s += '\0';
  return s;
}
std::string list(std::string_view type, std::string_view contents) {
  // The type belongs to the contents, so its four bytes count in the length.
  return chunk("LIST", std::string(type) + std::string(contents));
}

// Runs of equal pixels, literal stretches in absolute mode, one row at a time from the bottom.
std::string encodeRle8(const std::vector<std::uint8_t>& px, int w, int h) {
  std::string out;
  for (int row = h - 1; row >= 0; --row) {
    const std::uint8_t* p = px.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(w);
    int x = 0;
    // A bottom row of 5 6 6 6 would give 01 05 and 03 06, then the row's end code.
    while (x < w) {
      int run = 1;
      while (x + run < w && run < 255 && p[x + run] == p[x]) ++run;
      // Three equal pixels are worth a run, which costs two bytes. A run that reaches the end of
      // the row is taken at any length, since nothing follows it. Runs stop at 255 because the
      // count is one byte.
      if (run >= 3 || x + run == w) {
        out += static_cast<char>(run);
        out += static_cast<char>(p[x]);
        x += run;
        continue;
      }
      // A literal stretch until the next run of three or more.
      int len = 0;
      while (x + len < w && len < 255) {
        // This cannot happen at the first pixel, since a run of three there was taken above. So
        // len is at least 1 and x moves on.
        if (x + len + 2 < w && p[x + len] == p[x + len + 1] && p[x + len] == p[x + len + 2]) break;
        ++len;
      }
      // After a zero byte the counts 0, 1 and 2 are codes of their own in RLE8, so one or two
      // pixels must be written as runs of length 1.
      if (len < 3) {
        for (int i = 0; i < len; ++i) {
          out += '\x01';
          out += static_cast<char>(p[x + i]);
        }
      } else {
        out += '\0';
        out += static_cast<char>(len);
        out.append(reinterpret_cast<const char*>(p + x), static_cast<std::size_t>(len));
        // Absolute stretches are filled up to an even number of bytes; the count leaves the filler
        // out.
        if (len % 2 != 0) out += '\0';
      }
      x += len;
    }
    out += '\0';
    // 0 0 ends a row and 0 1 ends the picture. Row 0 is the top one and is written last.
    out += static_cast<char>(row == 0 ? 1 : 0);
  }
  return out;
}

std::string frameData(const AviSource& s, const std::vector<std::uint8_t>& px, AviFormat format) {
  const std::size_t w = static_cast<std::size_t>(s.width);
  if (format == AviFormat::Rle8) return encodeRle8(px, s.width, s.height);
  std::string out;
  // Frames are stored from the top row down, while the file wants the bottom row first.
  for (int row = s.height - 1; row >= 0; --row) {
    const std::size_t start = static_cast<std::size_t>(row) * w;
    std::size_t bytes = 0;
    for (std::size_t x = 0; x < w; ++x) {
      const std::uint8_t i = px[start + x];
      if (format == AviFormat::Raw8) {
        out += static_cast<char>(i);
        bytes += 1;
      } else {
        const std::uint32_t c = s.palette[i];
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>((c >> 8) & 0xFF);
        out += static_cast<char>((c >> 16) & 0xFF);
        bytes += 3;
      }
    }
    // Uncompressed rows end on a multiple of four bytes. Five pixels of 24 bits take 15 bytes and
    // get 1 more; the outer remainder turns 4 into 0 for rows that already fit.
    out.append((4 - bytes % 4) % 4, '\0');
  }
  return out;
}

}  // namespace

std::string encodeAvi(const AviSource& s, AviFormat format) {
  if (s.width <= 0 || s.height <= 0 || s.width > core::kAviMaxSide || s.height > core::kAviMaxSide)
    throw std::invalid_argument("bad frame size");
  if (s.palette.empty() || s.palette.size() > 256) throw std::invalid_argument("the palette needs 1 to 256 colours");
  if (s.frames.empty() || s.frames.size() > core::kAviMaxFrames) throw std::invalid_argument("bad number of frames");
  // The frame time is a divisor further down.
  if (s.microSecondsPerFrame == 0) throw std::invalid_argument("the frame time must not be 0");
  const std::size_t pixels = static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height);
  for (const auto& f : s.frames) {
    if (f.size() != pixels) throw std::invalid_argument("a frame has the wrong number of pixels");
    for (std::uint8_t i : f)
      if (i >= s.palette.size()) throw std::invalid_argument("a pixel refers past the end of the palette");
  }

  const bool eight = format != AviFormat::Raw24;
  const std::string id = format == AviFormat::Rle8 ? "00dc" : "00db";
  std::string movi = "movi", idx1;
  std::size_t largest = 0;
  for (const auto& f : s.frames) {
    const std::string data = frameData(s, f, format);
    largest = std::max(largest, data.size());
    idx1 += id;
    core::le::append32(idx1, kAviifKeyFrame);
    // Must be taken before the chunk is appended. The first frame is at 4, just after the type;
    // with 10 bytes of data it fills 18, so the second is at 22.
    core::le::append32(idx1, size32(movi.size()));  // from the 'movi' type, as the index counts
    core::le::append32(idx1, size32(data.size()));
    movi += chunk(id, data);
  }
  const std::size_t rowBytes = static_cast<std::size_t>(s.width) * (eight ? 1 : 3);
  // Rounds the row up to a multiple of four, as frameData does. For RLE8 this is the unpacked
  // size.
  const std::size_t imageSize = ((rowBytes + 3) & ~std::size_t{3}) * static_cast<std::size_t>(s.height);
  const std::uint32_t frameCount = size32(s.frames.size());
  const std::uint32_t us = s.microSecondsPerFrame;
  const std::uint32_t g = std::gcd(us, 1000000u);

  std::string avih;
  core::le::append32(avih, us);
  // The peak number of bytes per second, multiplied in 64 bits so that it does not overflow: 3000
  // bytes every 40000 microseconds make 75000.
  core::le::append32(avih, size32(static_cast<std::size_t>(std::uint64_t{largest} * 1000000 / us)));
  core::le::append32(avih, 0);  // padding granularity
  core::le::append32(avih, kAvifHasIndex);
  core::le::append32(avih, frameCount);
  core::le::append32(avih, 0);  // initial frames
  core::le::append32(avih, 1);  // streams
  core::le::append32(avih, size32(largest));
  core::le::append32(avih, static_cast<std::uint32_t>(s.width));
  core::le::append32(avih, static_cast<std::uint32_t>(s.height));
  for (int i = 0; i < 4; ++i) core::le::append32(avih, 0);

  std::string strh = "vids";
  strh += format == AviFormat::Rle8 ? "mrle" : std::string(4, '\0');
  core::le::append32(strh, 0);      // flags
  core::le::append16(strh, 0);      // priority
  core::le::append16(strh, 0);      // language
  core::le::append32(strh, 0);      // initial frames
  // Dividing both by g keeps the rate exact: 40000 microseconds give scale 1 and rate 25.
  core::le::append32(strh, us / g);       // scale
  core::le::append32(strh, 1000000 / g);  // rate: frames per second = rate / scale
  core::le::append32(strh, 0);      // start
  core::le::append32(strh, frameCount);
  core::le::append32(strh, size32(largest));
  core::le::append32(strh, 0xFFFFFFFF);  // quality: the default
  core::le::append32(strh, 0);           // sample size: varies
  core::le::append16(strh, 0);
  core::le::append16(strh, 0);
  core::le::append16(strh, static_cast<std::uint32_t>(s.width));
  core::le::append16(strh, static_cast<std::uint32_t>(s.height));

  std::string strf;
  // The size of this header alone; the palette that follows is not counted.
  core::le::append32(strf, 40);
  core::le::append32(strf, static_cast<std::uint32_t>(s.width));
  core::le::append32(strf, static_cast<std::uint32_t>(s.height));  // rows from the bottom
  core::le::append16(strf, 1);
  core::le::append16(strf, eight ? 8 : 24);
  core::le::append32(strf, format == AviFormat::Rle8 ? kBiRle8 : kBiRgb);
  core::le::append32(strf, size32(imageSize));
  core::le::append32(strf, 0);
  core::le::append32(strf, 0);
  // A 0 here would make a reader of an 8-bit clip expect 256 colours, so a shorter palette must
  // state its length.
  core::le::append32(strf, eight ? size32(s.palette.size()) : 0);
  core::le::append32(strf, 0);
  if (eight) {
    for (std::uint32_t c : s.palette) core::le::append32(strf, c & 0xFFFFFF);  // blue, green, red, 0
  }

  const std::string hdrl = list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));
  // movi already begins with its type, so it goes through chunk; list would need the type
  // separately.
  const std::string body = "AVI " + hdrl + chunk("LIST", movi) + chunk("idx1", idx1);
  return chunk("RIFF", body);
}

}  // namespace avimaker
