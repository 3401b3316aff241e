/*
 * Turns shapes, text masks and paints into pixels held as float colours, and at the end into a
 * bitmap. Shapes arrive as predicates: fill samples them for coverage, soft blurs them, and key
 * marks pixels for the see-through colour. fill, fillMask and soft mix into one pixel array
 * through blend, so the order of calls decides what ends up on top. Key marks live in an array of
 * their own that toBitmap applies last, so drawing over a marked pixel does not make it opaque.
 */
#include "canvas.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace skinart {
namespace {

constexpr int kSamples = 4;  // per axis

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// The canvas stays opaque: source alpha and weight multiply into one share and dst.a is left
// alone. A source alpha of 0.5 at weight 0.5 moves the pixel a quarter of the way to src.
void blend(Colour& dst, const Colour& src, float weight) {
  const float a = clamp01(src.a * weight);
  dst.r += (src.r - dst.r) * a;
  dst.g += (src.g - dst.g) * a;
  dst.b += (src.b - dst.b) * a;
}

// Averages 2 * radius + 1 neighbours with a running sum. Cells past the ends count as zero while
// the divisor stays the same, so values fade towards the edges. With radius 1 the row 0, 3, 0
// becomes 1, 1, 1. The result goes to a second array because the sum still has to subtract
// original values.
void boxPass(std::vector<float>& data, int w, int h, int radius, bool horizontal) {
  std::vector<float> out(data.size(), 0.0f);
  const int n = horizontal ? w : h, lines = horizontal ? h : w;
  const float scale = 1.0f / static_cast<float>(2 * radius + 1);
  for (int line = 0; line < lines; ++line) {
    auto idx = [&](int i) {
      return horizontal ? static_cast<std::size_t>(line) * w + i : static_cast<std::size_t>(i) * w + line;
    };
    float sum = 0;
    for (int i = -radius; i <= radius; ++i)
      if (i >= 0 && i < n) sum += data[idx(i)];
    for (int i = 0; i < n; ++i) {
      out[idx(i)] = sum * scale;
      const int leaving = i - radius, entering = i + radius + 1;
      if (leaving >= 0) sum -= data[idx(leaving)];
      if (entering < n) sum += data[idx(entering)];
    }
  }
  data.swap(out);
}

}  // namespace

// Needs at least one stop. With three stops t = 0.75 scales to 1.5, halfway between stops 1 and 2.
// Capping the index at size - 2 keeps i + 1 valid at t = 1, where f becomes 1 and the last stop
// comes out.
Colour Paint::at(float t) const {
  if (stops.size() == 1 || kind == Kind::Solid) return stops.front();
  t = clamp01(t) * static_cast<float>(stops.size() - 1);
  const auto i = std::min(static_cast<std::size_t>(t), stops.size() - 2);
  const float f = t - static_cast<float>(i);
  const Colour& a = stops[i];
  const Colour& b = stops[i + 1];
  return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
}

// Three passes spread a value up to 3 * radius cells each way; a radius of zero or less leaves the
// data as it is.
void blur(std::vector<float>& data, int w, int h, int radius) {
  if (radius <= 0) return;
  for (int pass = 0; pass < 3; ++pass) {
    boxPass(data, w, h, radius, true);
    boxPass(data, w, h, radius, false);
  }
}

// TTF_Init runs before the first font opens, so TTF_Quit is due once a font is in the map, and the
// fonts have to be closed ahead of it.
Fonts::~Fonts() {
  for (auto& [key, font] : open_) TTF_CloseFont(font);
  if (!open_.empty()) TTF_Quit();
}

std::vector<std::uint8_t> Fonts::render(const std::string& text, int size, bool bold, bool italic, int& width,
                                        int& height, int& advanceWidth) {
  // Style is a setting of the font handle, so bold and plain text of one size need separate
  // handles.
  const auto key = std::make_tuple(size, bold, italic);
  auto it = open_.find(key);
  if (it == open_.end()) {
    if (open_.empty() && TTF_Init() != 0) throw std::runtime_error(std::string("TTF_Init: ") + TTF_GetError());
    TTF_Font* font = TTF_OpenFont(path_.c_str(), size);
    if (!font) throw std::runtime_error("cannot open font " + path_ + ": " + TTF_GetError());
    TTF_SetFontStyle(font, (bold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0));
    // Full hinting keeps the small captions of the panels crisp.
    TTF_SetFontHinting(font, TTF_HINTING_NORMAL);
    it = open_.emplace(key, font).first;
  }
  const SDL_Color white{255, 255, 255, 255};
  // SDL_ttf sizes the surface by advances, which cuts off the right edge of a last glyph that
  // reaches past its advance ("naujo" at 12 pixels lost half of its "o"); a trailing blank
  // gives that glyph room. Alignment uses the advance width of the text itself.
  int advance = 0;
  if (TTF_SizeUTF8(it->second, text.c_str(), &advance, nullptr) != 0)
    throw std::runtime_error("cannot measure text \"" + text + "\": " + TTF_GetError());
  SDL_Surface* rendered = TTF_RenderUTF8_Blended(it->second, (text + " ").c_str(), white);
  if (!rendered) throw std::runtime_error("cannot render text \"" + text + "\": " + TTF_GetError());
  // ARGB8888 puts alpha in the top byte of a 32-bit value, and for blended text that alpha is the
  // glyph coverage read out below.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(rendered);
  if (!s) throw std::runtime_error(std::string("cannot convert text surface: ") + SDL_GetError());
  width = s->w;
  height = s->h;
  advanceWidth = advance;
  std::vector<std::uint8_t> coverage(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < width; ++x) coverage[static_cast<std::size_t>(y) * width + x] = row[x] >> 24;
  }
  SDL_FreeSurface(s);
  return coverage;
}

Canvas::Canvas(int width, int height)
    : w_(width), h_(height), px_(static_cast<std::size_t>(width) * height, Colour{0, 0, 0, 1}),
      key_(static_cast<std::size_t>(width) * height, false) {}

void Canvas::fill(const Box& bounds, const Inside& inside, const Paint& paint) {
  const int x0 = std::max(0, static_cast<int>(std::floor(bounds.x0)));
  const int y0 = std::max(0, static_cast<int>(std::floor(bounds.y0)));
  const int x1 = std::min(w_, static_cast<int>(std::ceil(bounds.x1)));
  const int y1 = std::min(h_, static_cast<int>(std::ceil(bounds.y1)));
  // A box without width or height would otherwise divide by zero in the gradients.
  const float bw = std::max(bounds.x1 - bounds.x0, 1e-3f), bh = std::max(bounds.y1 - bounds.y0, 1e-3f);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      int hits = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx)
          hits += inside(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSamples,
                         static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSamples);
      if (hits == 0) continue;
      const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
      float t = 0;
      switch (paint.kind) {
        case Paint::Kind::Solid: break;
        case Paint::Kind::Vertical: t = (cy - bounds.y0) / bh; break;
        case Paint::Kind::Horizontal: t = (cx - bounds.x0) / bw; break;
        case Paint::Kind::Radial: {
          // The distance is 1 on the ellipse that touches the box's sides; the corners lie beyond
          // it and Paint::at clamps them to the last stop.
          const float dx = (cx - (bounds.x0 + bounds.x1) / 2) / (bw / 2);
          const float dy = (cy - (bounds.y0 + bounds.y1) / 2) / (bh / 2);
          t = std::sqrt(dx * dx + dy * dy);
        }
      }
      blend(px_[static_cast<std::size_t>(y) * w_ + x], paint.at(t),
            static_cast<float>(hits) / (kSamples * kSamples));
    }
  }
}

void Canvas::fillMask(const std::vector<float>& mask, int maskW, int maskH, float x, float y, const Box& paintBox,
                      const Paint& paint) {
  // Snapping to whole pixels maps mask cells one to one, so hinted letters are not smeared.
  const int ox = static_cast<int>(std::lround(x)), oy = static_cast<int>(std::lround(y));
  const float bw = std::max(paintBox.x1 - paintBox.x0, 1e-3f), bh = std::max(paintBox.y1 - paintBox.y0, 1e-3f);
  for (int my = 0; my < maskH; ++my) {
    const int py = oy + my;
    if (py < 0 || py >= h_) continue;
    for (int mx = 0; mx < maskW; ++mx) {
      const int pxl = ox + mx;
      if (pxl < 0 || pxl >= w_) continue;
      const float cover = mask[static_cast<std::size_t>(my) * maskW + mx];
      if (cover <= 0) continue;
      const float cx = static_cast<float>(pxl) + 0.5f, cy = static_cast<float>(py) + 0.5f;
      float t = 0;
      if (paint.kind == Paint::Kind::Vertical) t = (cy - paintBox.y0) / bh;
      if (paint.kind == Paint::Kind::Horizontal) t = (cx - paintBox.x0) / bw;
      if (paint.kind == Paint::Kind::Radial) {
        const float dx = (cx - (paintBox.x0 + paintBox.x1) / 2) / (bw / 2);
        const float dy = (cy - (paintBox.y0 + paintBox.y1) / 2) / (bh / 2);
        t = std::sqrt(dx * dx + dy * dy);
      }
      blend(px_[static_cast<std::size_t>(py) * w_ + pxl], paint.at(t), cover);
    }
  }
}

// Takes one sample at each pixel centre and leaves the smoothing to the blur. The mask is as large
// as the canvas, so parts of a shape beyond the edge add nothing. Radius 6 gives box radius 3,
// which reaches 9 pixels.
void Canvas::soft(const Inside& inside, float radius, const Colour& colour, float strength) {
  std::vector<float> mask(px_.size(), 0.0f);
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x)
      mask[static_cast<std::size_t>(y) * w_ + x] =
          inside(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f) ? 1.0f : 0.0f;
  blur(mask, w_, h_, static_cast<int>(std::lround(radius / 2)));
  for (std::size_t i = 0; i < px_.size(); ++i)
    if (mask[i] > 0) blend(px_[i], colour, clamp01(mask[i] * strength));
}

void Canvas::noise(float amount, std::uint32_t seed) {
  // The xorshift steps below would stay at zero for ever if they began there.
  std::uint32_t state = seed ? seed : 1;
  auto next = [&] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state & 0xFFFF) / 65535.0f - 0.5f;
  };
  for (Colour& c : px_) {
    // amount is in levels of 255: next() gives -0.5..0.5, so 3 shifts a pixel by at most three
    // levels. The channels share one shift, which keeps the grain grey.
    const float d = next() * 2 * amount / 255.0f;
    c.r = clamp01(c.r + d);
    c.g = clamp01(c.g + d);
    c.b = clamp01(c.b + d);
  }
}

// Marks pixels without touching their colour, so clearing the mark brings the drawing back. Where
// calls overlap, the last one counts.
void Canvas::key(const Inside& inside, bool on) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x)
      if (inside(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f)) key_[static_cast<std::size_t>(y) * w_ + x] = on;
}

core::Bitmap Canvas::toBitmap() const {
  core::Bitmap b;
  b.width = w_;
  b.height = h_;
  b.pixels.resize(px_.size());
  for (std::size_t i = 0; i < px_.size(); ++i) {
    if (key_[i]) {
      b.pixels[i] = 0x00FF00;
      continue;
    }
    auto byte = [](float v) { return static_cast<std::uint32_t>(std::lround(clamp01(v) * 255.0f)); };
    std::uint32_t v = byte(px_[i].r) << 16 | byte(px_[i].g) << 8 | byte(px_[i].b);
    if (v == 0x00FF00) v = 0x00FE00;  // only the key may be see-through
    b.pixels[i] = v;
  }
  return b;
}

}  // namespace skinart
