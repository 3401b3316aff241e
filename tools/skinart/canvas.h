// A small software canvas for drawing skin bitmaps: anti-aliased shapes (by supersampling),
// gradients, soft shadows and glows, and text through SDL2_ttf. Everything is plain
// arithmetic on floats in a fixed order, so the same description gives the same bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/bitmap.h"

struct _TTF_Font;

namespace skinart {

struct Colour {
  float r = 0, g = 0, b = 0, a = 1;  // 0..1
};

// A fill: one colour, or a gradient across the bounding box of what is drawn.
struct Paint {
  enum class Kind { Solid, Vertical, Horizontal, Radial };
  Kind kind = Kind::Solid;
  std::vector<Colour> stops;  // evenly spaced
  Colour at(float t) const;
};

struct Box {
  float x0, y0, x1, y1;
};

class Fonts {
 public:
  explicit Fonts(std::string path) : path_(std::move(path)) {}
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;
  // Coverage (0..255) of a line of UTF-8 text, width x height, and the width the text's own
  // characters advance (what alignment goes by); throws on failure.
  std::vector<std::uint8_t> render(const std::string& text, int size, bool bold, bool italic, int& width, int& height,
                                   int& advanceWidth);

 private:
  std::string path_;
  std::map<std::tuple<int, bool, bool>, _TTF_Font*> open_;
};

class Canvas {
 public:
  Canvas(int width, int height);
  int width() const { return w_; }
  int height() const { return h_; }

  using Inside = std::function<bool(float, float)>;
  // Blends `paint` where `inside` holds, weighted by the share of 4x4 samples inside each pixel.
  void fill(const Box& bounds, const Inside& inside, const Paint& paint);
  // Blends `paint` through a coverage mask placed with its top-left at (x, y).
  void fillMask(const std::vector<float>& mask, int maskW, int maskH, float x, float y, const Box& paintBox,
                const Paint& paint);
  // A soft shape: the coverage of `inside`, blurred by `radius`, blended in `colour`.
  void soft(const Inside& inside, float radius, const Colour& colour, float strength);
  void noise(float amount, std::uint32_t seed);
  // Pixels where `inside` holds (at the pixel centre) become the see-through key colour, or
  // with on = false opaque again.
  void key(const Inside& inside, bool on = true);
  core::Bitmap toBitmap() const;

 private:
  int w_, h_;
  std::vector<Colour> px_;
  std::vector<bool> key_;
};

// Separable box blur, three passes: close to a Gaussian.
void blur(std::vector<float>& data, int w, int h, int radius);

}  // namespace skinart
