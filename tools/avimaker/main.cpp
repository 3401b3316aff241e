// avimaker: draws the frames of a small looping animation from its text description
// (data/animation) and writes them as an RLE8 AVI clip, and optionally the first frame as a
// PNG icon on a see-through background. Both go through the core's crash-safe write, so a
// build stopped half-way never leaves a clip or an icon cut short.
//
//   avimaker <description> <clip.avi> [--icon <icon.png> <size>]...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <png.h>

#include "avi_writer.h"
#include "core/cp1257.h"
#include "core/files.h"

namespace {

struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Description {
  int width = 0, height = 0, frames = 0, frameMs = 0;
  std::vector<char> symbols;                // in declaration order: palette order
  std::map<char, std::uint32_t> colours;    // symbol -> 0x00RRGGBB
  int glintStart = 0, glintStep = 0, glintWidth = 0;
  std::map<char, char> glintTurn;
  char pulseSymbol = 0;
  std::vector<std::uint32_t> pulse;
  std::vector<std::string> picture;
};

int toInt(const std::string& s, int line) {
  try {
    std::size_t used = 0;
    const int v = std::stoi(s, &used);
    if (used == s.size()) return v;
  } catch (const std::exception&) {
  }
  throw Error("line " + std::to_string(line) + ": not a number: " + s);
}

std::uint32_t rgbOf(int r, int g, int b, int line) {
  for (int c : {r, g, b})
    if (c < 0 || c > 255) throw Error("line " + std::to_string(line) + ": a colour part is outside 0..255");
  return static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
}

Description parse(std::istream& in) {
  Description d;
  std::string text;
  int line = 0;
  bool inPicture = false;
  while (std::getline(in, text)) {
    ++line;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (inPicture) {
      if (static_cast<int>(d.picture.size()) == d.height) {
        if (text.find_first_not_of(" \t") != std::string::npos)
          throw Error("line " + std::to_string(line) + ": more picture rows than the height");
        continue;
      }
      if (static_cast<int>(text.size()) != d.width)
        throw Error("line " + std::to_string(line) + ": a picture row must be " + std::to_string(d.width) + " symbols");
      for (char c : text)
        if (!d.colours.count(c) && c != d.pulseSymbol)
          throw Error("line " + std::to_string(line) + ": undeclared symbol '" + std::string(1, c) + "'");
      d.picture.push_back(text);
      continue;
    }
    if (text.empty() || text[0] == '#') continue;
    std::istringstream words(text);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) continue;
    const std::string& key = w[0];
    auto need = [&](std::size_t n) {
      if (w.size() < n) throw Error("line " + std::to_string(line) + ": '" + key + "' needs more values");
    };
    if (key == "size") {
      need(3);
      d.width = toInt(w[1], line);
      d.height = toInt(w[2], line);
      if (d.width < 1 || d.height < 1 || d.width > 1024 || d.height > 1024)
        throw Error("line " + std::to_string(line) + ": bad size");
    } else if (key == "frames") {
      need(2);
      d.frames = toInt(w[1], line);
      if (d.frames < 1 || d.frames > 1000) throw Error("line " + std::to_string(line) + ": bad frame count");
    } else if (key == "frame_ms") {
      need(2);
      d.frameMs = toInt(w[1], line);
      if (d.frameMs < 10 || d.frameMs > 10000) throw Error("line " + std::to_string(line) + ": bad frame time");
    } else if (key == "colour") {
      need(5);
      if (w[1].size() != 1) throw Error("line " + std::to_string(line) + ": a symbol is one character");
      const char s = w[1][0];
      if (d.colours.count(s)) throw Error("line " + std::to_string(line) + ": symbol declared twice");
      d.colours[s] = rgbOf(toInt(w[2], line), toInt(w[3], line), toInt(w[4], line), line);
      d.symbols.push_back(s);
    } else if (key == "glint") {
      need(9);
      if (w[1] != "start" || w[3] != "step" || w[5] != "width" || w[7] != "turn")
        throw Error("line " + std::to_string(line) + ": glint start A step B width C turn S=T ...");
      d.glintStart = toInt(w[2], line);
      d.glintStep = toInt(w[4], line);
      d.glintWidth = toInt(w[6], line);
      for (std::size_t i = 8; i < w.size(); ++i) {
        if (w[i].size() != 3 || w[i][1] != '=' || !d.colours.count(w[i][0]) || !d.colours.count(w[i][2]))
          throw Error("line " + std::to_string(line) + ": a turn is S=T with two declared symbols");
        d.glintTurn[w[i][0]] = w[i][2];
      }
    } else if (key == "pulse") {
      need(3);
      if (w[1].size() != 1 || d.colours.count(w[1][0]))
        throw Error("line " + std::to_string(line) + ": the pulse needs a symbol of its own");
      d.pulseSymbol = w[1][0];
      for (std::size_t i = 2; i < w.size(); ++i) {
        int r = 0, g = 0, b = 0;
        char c1 = 0, c2 = 0;
        std::istringstream rgb(w[i]);
        if (!(rgb >> r >> c1 >> g >> c2 >> b) || c1 != ',' || c2 != ',')
          throw Error("line " + std::to_string(line) + ": a pulse colour is R,G,B");
        d.pulse.push_back(rgbOf(r, g, b, line));
      }
    } else if (key == "picture") {
      if (d.width == 0 || d.symbols.empty()) throw Error("line " + std::to_string(line) + ": size and colours first");
      inPicture = true;
    } else {
      throw Error("line " + std::to_string(line) + ": unknown key '" + key + "'");
    }
  }
  if (d.frames == 0 || d.frameMs == 0) throw Error("frames and frame_ms are required");
  if (static_cast<int>(d.picture.size()) != d.height) throw Error("the picture has fewer rows than the height");
  if (d.symbols.size() + d.pulse.size() > 256) throw Error("more than 256 colours");
  return d;
}

avimaker::AviSource framesOf(const Description& d) {
  avimaker::AviSource s;
  s.width = d.width;
  s.height = d.height;
  s.microSecondsPerFrame = static_cast<std::uint32_t>(d.frameMs) * 1000;
  std::map<char, std::uint8_t> index;
  for (char c : d.symbols) {
    index[c] = static_cast<std::uint8_t>(s.palette.size());
    s.palette.push_back(d.colours.at(c));
  }
  const std::size_t pulseBase = s.palette.size();
  for (std::uint32_t c : d.pulse) s.palette.push_back(c);
  for (int k = 0; k < d.frames; ++k) {
    std::vector<std::uint8_t> f;
    f.reserve(static_cast<std::size_t>(d.width) * static_cast<std::size_t>(d.height));
    const int band = d.glintStart + k * d.glintStep;
    for (int y = 0; y < d.height; ++y) {
      for (int x = 0; x < d.width; ++x) {
        char c = d.picture[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
        if (c == d.pulseSymbol) {
          f.push_back(static_cast<std::uint8_t>(pulseBase + static_cast<std::size_t>(k) % d.pulse.size()));
          continue;
        }
        if (x + y >= band && x + y < band + d.glintWidth) {
          auto t = d.glintTurn.find(c);
          if (t != d.glintTurn.end()) c = t->second;
        }
        f.push_back(index.at(c));
      }
    }
    s.frames.push_back(std::move(f));
  }
  return s;
}

// Straight (not premultiplied) RGBA, 8 bits a channel.
std::string encodePng(int w, int h, const std::vector<std::uint8_t>& rgba) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr))
    throw Error(std::string("libpng: ") + image.message);
  std::string png(size, '\0');
  if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr))
    throw Error(std::string("libpng: ") + image.message);
  png.resize(size);
  return png;
}

// The first frame centred on a square, its background symbol see-through. A larger icon draws
// each pixel as a block of whole pixels, so that the picture fills it and stays sharp.
std::string iconOf(const Description& d, const avimaker::AviSource& s, int size) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4, 0);
  const int scale = std::max(1, size / std::max(d.width, d.height));
  const int ox = (size - d.width * scale) / 2, oy = (size - d.height * scale) / 2;
  const std::uint8_t background = 0;
  for (int y = 0; y < d.height * scale; ++y) {
    for (int x = 0; x < d.width * scale; ++x) {
      const int tx = x + ox, ty = y + oy;
      if (tx < 0 || ty < 0 || tx >= size || ty >= size) continue;
      const std::uint8_t i = s.frames[0][static_cast<std::size_t>(y / scale) * static_cast<std::size_t>(d.width) +
                                         static_cast<std::size_t>(x / scale)];
      if (i == background) continue;
      const std::uint32_t c = s.palette[i];
      std::uint8_t* p = &px[(static_cast<std::size_t>(ty) * static_cast<std::size_t>(size) + static_cast<std::size_t>(tx)) * 4];
      p[0] = static_cast<std::uint8_t>(c >> 16);
      p[1] = static_cast<std::uint8_t>(c >> 8);
      p[2] = static_cast<std::uint8_t>(c);
      p[3] = 0xFF;
    }
  }
  return encodePng(size, size, px);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // The clip, then any number of icons: --icon <icon.png> <size>.
  bool usage = args.size() < 2 || (args.size() - 2) % 3 != 0;
  for (std::size_t i = 2; !usage && i < args.size(); i += 3) usage = args[i] != "--icon";
  if (usage) {
    std::fprintf(stderr, "usage: avimaker <description> <clip.avi> [--icon <icon.png> <size>]...\n");
    return 2;
  }
  try {
    std::ifstream in(args[0]);
    if (!in) throw Error("cannot read " + args[0]);
    const Description d = parse(in);
    const avimaker::AviSource source = framesOf(d);
    core::writeFileAtomic(args[1], avimaker::encodeAvi(source, avimaker::AviFormat::Rle8));
    for (std::size_t i = 2; i < args.size(); i += 3) {
      const int size = std::stoi(args[i + 2]);
      if (size < 16 || size > 512) throw Error("the icon size must be 16 to 512");
      core::writeFileAtomic(args[i + 1], iconOf(d, source, size));
    }
  } catch (const core::FileError& e) {
    // Its message is in the game's code page.
    std::fprintf(stderr, "avimaker: %s\n", core::toUtf8(e.what()).c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "avimaker: %s: %s\n", args[0].c_str(), e.what());
    return 1;
  }
  return 0;
}
