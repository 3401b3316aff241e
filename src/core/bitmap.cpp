#include "core/bitmap.h"

#include <bit>
#include <cstring>

#include "core/cp1257.h"
#include "core/le_bytes.h"

namespace core {
namespace {

// Large enough for any picture a skin could want, small enough that a made-up header cannot
// make us allocate gigabytes: the pixel data must be present in the file anyway.
constexpr std::int64_t kMaxSide = 8192;
// The side limit alone still lets a 1-bit picture of 8 MB unpack to 256 MB, twenty times over in
// one skin. The game window is 640 x 480; 4 million pixels (16 MB unpacked) is plenty.
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 22;
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;

// `why` is Lithuanian, written in UTF-8 here; the message is code page 1257, as all text.
std::optional<Bitmap> fail(std::string* error, const char* why) {
  if (error) *error = cp(why);
  return std::nullopt;
}

// One colour channel described by a bit mask, widened to 0..255.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint64_t max = 0;
  explicit Channel(std::uint32_t m) : mask(m) {
    if (m != 0) {
      shift = std::countr_zero(m);
      max = m >> shift;
    }
  }
  std::uint32_t operator()(std::uint32_t v) const {
    if (max == 0) return 0;
    return static_cast<std::uint32_t>(((v & mask) >> shift) * 255 / max);
  }
};

// A picture that cannot be decoded: thrown by the steps below, turned into the message by decode.
struct Bad {
  const char* why;  // Lithuanian, UTF-8
};
[[noreturn]] void bad(const char* why) { throw Bad{why}; }

// The info header's fields that matter, checked against the limits.
struct Header {
  std::uint32_t size = 0;  // 12: the short core header, without compression or colour count
  std::int64_t width = 0, height = 0;
  bool topDown = false;
  std::uint32_t bpp = 0, compression = kBiRgb, colorsUsed = 0;
  bool isCore() const { return size == 12; }
};

Header readHeader(std::string_view dib) {
  if (dib.size() < 4) bad("paveikslėlio antraštė nepilna");
  Header h;
  h.size = le::u32(dib, 0);
  if (!h.isCore() && h.size != 40 && h.size != 52 && h.size != 56 && h.size != 108 && h.size != 124)
    bad("nežinomos rūšies paveikslėlio antraštė");
  if (dib.size() < h.size) bad("paveikslėlio antraštė nepilna");

  std::uint32_t planes;
  if (h.isCore()) {
    h.width = le::u16(dib, 4);
    h.height = le::u16(dib, 6);
    planes = le::u16(dib, 8);
    h.bpp = le::u16(dib, 10);
  } else {
    h.width = le::s32(dib, 4);
    h.height = le::s32(dib, 8);
    planes = le::u16(dib, 12);
    h.bpp = le::u16(dib, 14);
    h.compression = le::u32(dib, 16);
    h.colorsUsed = le::u32(dib, 32);
  }
  h.topDown = h.height < 0;
  if (h.topDown) h.height = -h.height;
  if (planes != 1) bad("paveikslėlis turi turėti vieną plokštumą");
  if (h.width <= 0 || h.height <= 0) bad("paveikslėlyje nėra taškų");
  if (h.width > kMaxSide || h.height > kMaxSide || h.width * h.height > kMaxPixels) bad("paveikslėlis per didelis");
  if (h.bpp != 1 && h.bpp != 4 && h.bpp != 8 && h.bpp != 16 && h.bpp != 24 && h.bpp != 32)
    bad("netinkamas bitų skaičius taškui");
  if (h.compression != kBiRgb && !(h.compression == kBiBitfields && (h.bpp == 16 || h.bpp == 32)))
    bad("suspausti paveikslėliai netinka");
  return h;
}

struct Channels {
  Channel red{0x00FF0000}, green{0x0000FF00}, blue{0x000000FF};
};

// The colour masks of 16- and 32-bit pictures. `cursor` (inside dib) moves past masks that
// follow a 40-byte header; larger headers hold them inside.
Channels readMasks(std::string_view dib, const Header& h, std::uint64_t& cursor) {
  Channels c;
  if (h.bpp == 16) c.red = Channel(0x7C00), c.green = Channel(0x03E0), c.blue = Channel(0x001F);
  if (h.compression != kBiBitfields) return c;
  const std::uint64_t masksAt = 40;
  if (h.size == 40) {
    if (dib.size() < 52) bad("spalvų kaukės nepilnos");
    cursor = 52;
  }
  c.red = Channel(le::u32(dib, masksAt)), c.green = Channel(le::u32(dib, masksAt + 4));
  c.blue = Channel(le::u32(dib, masksAt + 8));
  return c;
}

// The palette of pictures of up to 8 bits; `cursor` moves past it. `fileGivesPixels`: the file
// header says where the pixels are, so an optional palette of a deeper picture need not be read.
std::vector<std::uint32_t> readPalette(std::string_view dib, const Header& h, bool fileGivesPixels,
                                       std::uint64_t& cursor) {
  std::vector<std::uint32_t> palette;
  if (h.bpp <= 8) {
    const std::uint32_t maxColours = 1u << h.bpp;
    if (h.colorsUsed > maxColours) bad("paletė didesnė, nei leidžia bitų skaičius");
    const std::uint32_t count = h.colorsUsed ? h.colorsUsed : maxColours;
    const std::uint64_t entry = h.isCore() ? 3 : 4;
    if (cursor + count * entry > dib.size()) bad("paletė nepilna");
    palette.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::size_t at = static_cast<std::size_t>(cursor + i * entry);
      const auto b = static_cast<unsigned char>(dib[at]), g = static_cast<unsigned char>(dib[at + 1]),
                 r = static_cast<unsigned char>(dib[at + 2]);
      palette.push_back(std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b);
    }
    cursor += count * entry;
  } else if (h.colorsUsed != 0 && !h.isCore() && !fileGivesPixels) {
    // An optional palette for display optimisation; in a resource nothing else says where the
    // pixels begin, so it must be stepped over. A file's header gives the offset directly.
    if (h.colorsUsed > 65536) bad("paletė per didelė");
    cursor += std::uint64_t{h.colorsUsed} * 4;
  }
  return palette;
}

std::uint64_t rowStride(const Header& h) { return (static_cast<std::uint64_t>(h.width) * h.bpp + 31) / 32 * 4; }

// Where the pixel rows begin inside `whole`, checked to hold every row. The last row's padding
// is sometimes left out; everything else must be there.
std::uint64_t locatePixels(std::string_view whole, const Header& h, std::uint64_t headersEnd,
                           std::optional<std::uint64_t> pixelsAt) {
  if (pixelsAt && *pixelsAt < headersEnd) bad("taškų duomenys užeina ant antraštės");
  const std::uint64_t offset = pixelsAt ? *pixelsAt : headersEnd;
  const std::uint64_t rowBits = static_cast<std::uint64_t>(h.width) * h.bpp;
  const std::uint64_t needed = rowStride(h) * static_cast<std::uint64_t>(h.height - 1) + (rowBits + 7) / 8;
  if (offset > whole.size() || needed > whole.size() - offset) bad("taškų duomenys nepilni");
  return offset;
}

// One stored row into 0x00RRGGBB pixels.
void unpackRow(const unsigned char* src, const Header& h, const std::vector<std::uint32_t>& palette,
               const Channels& c, std::uint32_t* dst) {
  for (std::int64_t x = 0; x < h.width; ++x) {
    std::uint32_t px = 0;
    switch (h.bpp) {
      case 1:
      case 4:
      case 8: {
        const std::uint64_t bit = static_cast<std::uint64_t>(x) * h.bpp;
        const unsigned shift = static_cast<unsigned>(8 - h.bpp - bit % 8);
        const std::uint32_t index = (src[bit / 8] >> shift) & ((1u << h.bpp) - 1);
        // An index past the palette shows black, as Windows draws it.
        px = index < palette.size() ? palette[index] : 0;
        break;
      }
      case 16: {
        const std::uint32_t v = le::u16(src + x * 2);
        px = c.red(v) << 16 | c.green(v) << 8 | c.blue(v);
        break;
      }
      case 24:
        px = std::uint32_t{src[x * 3 + 2]} << 16 | std::uint32_t{src[x * 3 + 1]} << 8 | src[x * 3];
        break;
      default: {
        const std::uint32_t v = le::u32(src + x * 4);
        px = c.red(v) << 16 | c.green(v) << 8 | c.blue(v);
      }
    }
    dst[x] = px;
  }
}

// dib: the info header and what follows. pixelsAt: where the pixel rows begin inside `whole`
// (nullopt: right after the palette, as in a resource). `whole` is the buffer offsets count from.
std::optional<Bitmap> decode(std::string_view whole, std::size_t dibAt, std::optional<std::uint64_t> pixelsAt,
                             std::string* error) {
  try {
    const std::string_view dib = whole.substr(dibAt);
    const Header h = readHeader(dib);
    std::uint64_t cursor = h.size;  // inside dib
    const Channels channels = readMasks(dib, h, cursor);
    const std::vector<std::uint32_t> palette = readPalette(dib, h, pixelsAt.has_value(), cursor);
    const std::uint64_t pixelOffset = locatePixels(whole, h, dibAt + cursor, pixelsAt);

    Bitmap out;
    out.width = static_cast<int>(h.width);
    out.height = static_cast<int>(h.height);
    out.pixels.assign(static_cast<std::size_t>(h.width * h.height), 0);
    const auto* data = reinterpret_cast<const unsigned char*>(whole.data()) + pixelOffset;
    const std::uint64_t stride = rowStride(h);
    for (std::int64_t row = 0; row < h.height; ++row) {
      const std::int64_t y = h.topDown ? row : h.height - 1 - row;
      unpackRow(data + static_cast<std::size_t>(row) * stride, h, palette, channels,
                out.pixels.data() + static_cast<std::size_t>(y * h.width));
    }
    return out;
  } catch (const Bad& b) {
    return fail(error, b.why);
  }
}

}  // namespace

std::optional<Bitmap> decodeBmpFile(std::string_view bytes, std::string* error) {
  if (bytes.size() < 14 + 4) return fail(error, "failas per trumpas paveikslėliui");
  if (bytes[0] != 'B' || bytes[1] != 'M') return fail(error, "failas nėra BMP paveikslėlis");
  return decode(bytes, 14, le::u32(bytes, 10), error);
}

std::optional<Bitmap> decodeDib(std::string_view bytes, std::string* error) {
  return decode(bytes, 0, std::nullopt, error);
}

std::string encodeBmp24(const Bitmap& bitmap) {
  const std::uint32_t width = bitmap.width > 0 ? static_cast<std::uint32_t>(bitmap.width) : 0;
  const std::uint32_t height = bitmap.height > 0 ? static_cast<std::uint32_t>(bitmap.height) : 0;
  const std::uint32_t stride = (width * 3 + 3) / 4 * 4;
  const std::uint32_t imageSize = stride * height;
  std::string out(54 + static_cast<std::size_t>(imageSize), '\0');
  out[0] = 'B';
  out[1] = 'M';
  le::put32(out, 2, 54 + imageSize);
  le::put32(out, 10, 54);
  le::put32(out, 14, 40);
  le::put32(out, 18, width);
  le::put32(out, 22, height);
  le::put16(out, 26, 1);
  le::put16(out, 28, 24);
  le::put32(out, 34, imageSize);
  le::put32(out, 38, 2835);  // 72 dots per inch
  le::put32(out, 42, 2835);
  for (std::uint32_t y = 0; y < height; ++y) {
    char* row = out.data() + 54 + static_cast<std::size_t>(height - 1 - y) * stride;
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * width + x;
      const std::uint32_t px = i < bitmap.pixels.size() ? bitmap.pixels[i] : 0;
      row[x * 3] = static_cast<char>(px & 0xFF);
      row[x * 3 + 1] = static_cast<char>(px >> 8 & 0xFF);
      row[x * 3 + 2] = static_cast<char>(px >> 16 & 0xFF);
    }
  }
  return out;
}

}  // namespace core
