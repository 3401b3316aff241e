// skinart: draws a skin's bitmaps from a readable description (data/skins/*.art) and writes
// them as 24-bit .bmp files, either under the file names of a skin folder or under the
// resource names of the default skin's library together with the .rc script that packs them.
//
//   skinart --font tahoma.ttf --out DIR --mode files|resources [--colours spalvos.txt] [--partial]
//           [--text FILE]... FILE.art...
//
// --partial draws only the images the description has (for trying out art); otherwise every
// slot must be there. --text copies a plain text file of the skin (aplinka.txt, spalvos.txt)
// into DIR with the CR LF line ends of the game's files.
//
// The description language is documented in data/skins/README.md.

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "canvas.h"
#include "core/bitmap.h"
#include "core/files.h"
#include "core/skin_colours.h"

namespace fs = std::filesystem;
using namespace skinart;

namespace {

// The quoted flag lets the text command tell a string to draw from an option: "bold" in quotes is
// drawn, a bare bold sets the style.
struct Token {
  std::string text;
  bool quoted = false;
};

// One drawing command with its variables already replaced; tokens[0] is the command name. The
// position is kept because arguments are parsed at drawing time, long after the file was read.
struct Line {
  std::string where;  // file:line, for messages
  std::vector<Token> tokens;
};

struct Image {
  int width = 0, height = 0;
  std::vector<Line> lines;
};

struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Splits at blanks. Inside quotes a backslash makes the next character literal, so \" gives a
// quote and \n gives a plain n. A quote opens a string at the start of a token; in the middle of a
// bare token it is an ordinary character. An empty pair of quotes still yields a token.
std::vector<Token> tokenize(const std::string& s, const std::string& where) {
  std::vector<Token> out;
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] == ' ' || s[i] == '\t' || s[i] == '\r') {
      ++i;
      continue;
    }
    Token t;
    if (s[i] == '"') {
      t.quoted = true;
      ++i;
      while (i < s.size() && s[i] != '"') {
        if (s[i] == '\\' && i + 1 < s.size()) ++i;
        t.text += s[i++];
      }
      if (i >= s.size()) throw Error(where + ": unterminated string");
      ++i;
    } else {
      while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\r') t.text += s[i++];
    }
    out.push_back(std::move(t));
  }
  return out;
}

// The cast matters because std::isalnum is undefined for negative char values, which UTF-8 bytes
// can be.
bool nameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// $name and ${name} become the variable's text.
std::string substitute(const std::string& s, const std::map<std::string, std::string>& vars, const std::string& where) {
  // One pass from left to right: inserted text is not scanned again. Values stored by set were
  // expanded when they were stored, so nested variables still work.
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] != '$') {
      out += s[i++];
      continue;
    }
    std::string name;
    if (i + 1 < s.size() && s[i + 1] == '{') {
      const std::size_t close = s.find('}', i);
      if (close == std::string::npos) throw Error(where + ": unclosed ${");
      name = s.substr(i + 2, close - i - 2);
      i = close + 1;
    } else {
      // Takes the longest run of name characters, so $tableX looks up tableX; ${table}X is the way
      // to put text straight after a variable.
      std::size_t j = i + 1;
      while (j < s.size() && nameChar(s[j])) ++j;
      name = s.substr(i + 1, j - i - 1);
      i = j;
    }
    const auto it = vars.find(name);
    if (it == vars.end()) throw Error(where + ": unknown variable $" + name);
    out += it->second;
  }
  return out;
}

// Collects variables and images from the description files. Both maps are shared across includes
// and across the files given on the command line, so what one file sets is visible to those read
// after it.
class Description {
 public:
  std::map<std::string, std::string> vars;
  std::map<std::string, Image> images;

  // Reads line by line and calls itself for includes. The depth limit ends a file that includes
  // itself. Variables are replaced as lines are read, so an image uses the values in force at that
  // point and a later set does not alter it.
  void read(const fs::path& file, int depth = 0) {
    if (depth > 8) throw Error(file.string() + ": includes nested too deeply");
    std::ifstream in(file);
    if (!in) throw Error("cannot read " + file.string());
    std::string raw;
    int number = 0;
    Image* current = nullptr;
    std::string currentName;
    while (std::getline(in, raw)) {
      ++number;
      const std::string where = file.string() + ":" + std::to_string(number);
      const std::size_t start = raw.find_first_not_of(" \t\r");
      // A # starts a comment at the beginning of a line and nowhere else, since colours such as
      // #ff0000 begin with it too.
      if (start == std::string::npos || raw[start] == '#') continue;
      const std::string line = raw.substr(start);
      const std::string head = line.substr(0, line.find_first_of(" \t"));
      // Handled ahead of tokenizing, so the value keeps its quotes and inner blanks. It is
      // expanded at once: after set a 1, set b $a and set a 2, b is still 1.
      if (head == "set") {
        std::istringstream ss(line.substr(3));
        std::string name;
        ss >> name;
        std::string value;
        std::getline(ss, value);
        const std::size_t vs = value.find_first_not_of(" \t");
        value = vs == std::string::npos ? "" : value.substr(vs);
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
        vars[name] = substitute(value, vars, where);
        continue;
      }
      // Replacing before splitting means a variable with blanks in it becomes several tokens,
      // unless it stands inside quotes. The head was taken from the unexpanded line, so a variable
      // can supply a drawing command but not include, image or end.
      const std::vector<Token> tokens = tokenize(substitute(line, vars, where), where);
      if (head == "include") {
        if (current) throw Error(where + ": include inside an image");
        if (tokens.size() != 2) throw Error(where + ": include FILE");
        // The path is relative to the including file, not to the working directory.
        read(file.parent_path() / tokens[1].text, depth + 1);
      } else if (head == "image") {
        if (current) throw Error(where + ": image inside an image");
        if (tokens.size() != 4) throw Error(where + ": image NAME WIDTH HEIGHT");
        currentName = tokens[1].text;
        Image image;
        image.width = std::stoi(tokens[2].text);
        image.height = std::stoi(tokens[3].text);
        if (image.width < 1 || image.height < 1 || image.width > 2048 || image.height > 2048)
          throw Error(where + ": bad image size");
        images[currentName] = std::move(image);  // a later definition replaces an earlier one
        // Pointers to map elements survive later insertions, so this one stays good until end.
        current = &images[currentName];
      } else if (head == "end") {
        if (!current) throw Error(where + ": end without image");
        current = nullptr;
      } else {
        if (!current) throw Error(where + ": drawing outside an image");
        current->lines.push_back({where, tokens});
      }
    }
    // current is local to this call, so an image has to end in the file that began it.
    if (current) throw Error(file.string() + ": image " + currentName + " has no end");
  }
};

float hexDigit(char c, const std::string& where) {
  if (c >= '0' && c <= '9') return static_cast<float>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<float>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<float>(c - 'A' + 10);
  throw Error(where + ": bad hex digit");
}

// The length check comes first, so the digit positions 1, 3, 5 and 7 exist when they are read.
// #ff8000 gives 1, 128 / 255 (about 0.502) and 0, with alpha 1 because no fourth pair is given.
Colour parseColour(const std::string& s, const std::string& where) {
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') throw Error(where + ": colour must be #rrggbb or #rrggbbaa, not " + s);
  auto byte = [&](std::size_t at) { return (hexDigit(s[at], where) * 16 + hexDigit(s[at + 1], where)) / 255.0f; };
  return {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
}

// Accepts one colour or a gradient such as v(#000000,#ffffff). A returned paint has at least one
// stop, which Paint::at relies on. The tokenizer splits at blanks, so a gradient is written
// without any.
Paint parsePaint(const std::string& s, const std::string& where) {
  Paint p;
  if (s.empty()) throw Error(where + ": missing paint");
  if (s[0] == '#') {
    p.stops.push_back(parseColour(s, where));
    return p;
  }
  if (s.size() < 4 || s[1] != '(' || s.back() != ')') throw Error(where + ": bad paint " + s);
  switch (s[0]) {
    case 'v': p.kind = Paint::Kind::Vertical; break;
    case 'h': p.kind = Paint::Kind::Horizontal; break;
    case 'r': p.kind = Paint::Kind::Radial; break;
    default: throw Error(where + ": paint kind must be v, h or r: " + s);
  }
  // Drops the kind, the opening and the closing bracket: of the 18 characters in
  // v(#000000,#ffffff) the 15 between the brackets remain.
  std::stringstream ss(s.substr(2, s.size() - 3));
  std::string stop;
  while (std::getline(ss, stop, ',')) p.stops.push_back(parseColour(stop, where));
  if (p.stops.size() < 2) throw Error(where + ": a gradient needs two colours at least");
  return p;
}

// The whole token has to be a number, so 12px is refused. std::from_chars ignores the locale,
// which keeps the decimal point a point on any machine.
float parseNumber(const std::string& s, const std::string& where) {
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) throw Error(where + ": not a number: " + s);
  return static_cast<float>(v);
}

struct Radii {
  float tl, tr, br, bl;
};

// A single value rounds the four corners alike; four go clockwise from the top left, so 4,4,0,0
// rounds the top alone.
Radii parseRadii(const std::string& s, const std::string& where) {
  std::vector<float> v;
  std::stringstream ss(s);
  std::string part;
  while (std::getline(ss, part, ',')) v.push_back(parseNumber(part, where));
  if (v.size() == 1) return {v[0], v[0], v[0], v[0]};
  if (v.size() == 4) return {v[0], v[1], v[2], v[3]};
  throw Error(where + ": radius is R or TL,TR,BR,BL");
}

// The right and bottom edges are outside, so rectangles that touch do not both claim a sample on
// the shared edge. Near a corner the point must lie within the corner's circle: with radius 4 at
// the origin, (0.5, 0.5) has squared distance 24.5 against 16 and is cut, while (1.5, 1.5) has
// 12.5 and stays. Capturing by value lets the predicate outlive this call.
Canvas::Inside rrectInside(float x, float y, float w, float h, Radii r) {
  return [=](float px, float py) {
    if (px < x || py < y || px >= x + w || py >= y + h) return false;
    auto corner = [&](float cx, float cy, float rad) {
      const float dx = px - cx, dy = py - cy;
      return dx * dx + dy * dy <= rad * rad;
    };
    if (px < x + r.tl && py < y + r.tl) return corner(x + r.tl, y + r.tl, r.tl);
    if (px > x + w - r.tr && py < y + r.tr) return corner(x + w - r.tr, y + r.tr, r.tr);
    if (px > x + w - r.br && py > y + h - r.br) return corner(x + w - r.br, y + h - r.br, r.br);
    if (px < x + r.bl && py > y + h - r.bl) return corner(x + r.bl, y + h - r.bl, r.bl);
    return true;
  };
}

Canvas::Inside ellipseInside(float cx, float cy, float rx, float ry) {
  return [=](float px, float py) {
    // A radius of zero or less means an empty ellipse. Rings depend on it: once the border is as
    // thick as the radius, the hole vanishes and the ring is solid.
    if (rx <= 0 || ry <= 0) return false;
    const float dx = (px - cx) / rx, dy = (py - cy) / ry;
    return dx * dx + dy * dy <= 1;
  };
}

using Points = std::vector<std::pair<float, float>>;

// Even-odd rule: counts the edges that cross a ray going right from the point, and an odd count is
// inside. Where an outline overlaps itself, a doubly covered part is therefore a hole.
Canvas::Inside polyInside(Points pts) {
  return [pts = std::move(pts)](float px, float py) {
    bool in = false;
    for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      const auto [xi, yi] = pts[i];
      const auto [xj, yj] = pts[j];
      // The first test is false for a horizontal edge, so yj - yi is not zero when the division
      // runs.
      if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
  };
}

// Needs at least one point, because the box starts from pts[0].
Box boundsOf(const Points& pts) {
  Box b{pts[0].first, pts[0].second, pts[0].first, pts[0].second};
  for (const auto& [x, y] : pts) {
    b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
    b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
  }
  return b;
}

// The tip is half the height, which puts the slanted sides at 45 degrees: 40 by 20 gives tips 10
// long. When the shape is taller than wide, half the width is used, the flat top and bottom shrink
// to a point and a diamond is left.
Points hexPoints(float x, float y, float w, float h) {
  const float tip = std::min(h / 2, w / 2);
  return {{x, y + h / 2}, {x + tip, y}, {x + w - tip, y}, {x + w, y + h / 2}, {x + w - tip, y + h}, {x + tip, y + h}};
}

Points firPoints(float cx, float top, float bottom, float half) {
  // Three tiers, each wider than the one above.
  const float h = bottom - top;
  // Down the right side from the tip, then up the left as its mirror image. With top 0, bottom 100
  // and half 20 the first tier ends at y = 36, 9 from the axis, and steps in to 4.4 before the
  // next one widens.
  return {{cx, top},
          {cx + 0.45f * half, top + 0.36f * h},
          {cx + 0.22f * half, top + 0.36f * h},
          {cx + 0.75f * half, top + 0.70f * h},
          {cx + 0.48f * half, top + 0.70f * h},
          {cx + half, bottom},
          {cx - half, bottom},
          {cx - 0.48f * half, top + 0.70f * h},
          {cx - 0.75f * half, top + 0.70f * h},
          {cx - 0.22f * half, top + 0.36f * h},
          {cx - 0.45f * half, top + 0.36f * h}};
}

// The bounds limit the pixels that fill visits and are also the box its gradient runs across, so a
// box that is too small would cut the shape.
struct Shape {
  Box bounds;
  Canvas::Inside inside;
};

// Executes the lines of one image in order on one canvas. The translation builds up from line to
// line, so an image needs a renderer of its own to start again from zero.
class Renderer {
 public:
  Renderer(Canvas& c, Fonts& f) : canvas_(c), fonts_(f) {}

  void run(const Line& line) {
    std::size_t i = 0;
    runFrom(line, i, 0, 0);
  }

 private:
  Canvas& canvas_;
  Fonts& fonts_;
  float tx_ = 0, ty_ = 0;

  // Reads the arguments of one command; coordinates get the current translation.
  struct Args {
    const Line& line;
    // A reference to the caller's index, so the caller can tell how far the arguments went; repeat
    // relies on this.
    std::size_t& i;
    float dx, dy;
    const std::string& w() const { return line.where; }
    const Token& token() {
      if (i >= line.tokens.size()) throw Error(line.where + ": too few arguments");
      return line.tokens[i++];
    }
    float num() { return parseNumber(token().text, w()); }
    // x() and y() are for positions. Sizes, radii and angles go through num(), as the translation
    // must not be added to them.
    float x() { return num() + dx; }
    float y() { return num() + dy; }
    Paint paint() { return parsePaint(token().text, w()); }
    Colour colour() { return parseColour(token().text, w()); }
    Radii radii() { return parseRadii(token().text, w()); }
    std::size_t left() const { return line.tokens.size() - i; }
    bool more() const { return i < line.tokens.size(); }
  };

  // Has to agree with the branches of shape(). That function treats what it does not recognise as
  // a fir, so a name added here alone would draw a tree.
  static bool isShape(const std::string& k) {
    static const std::set<std::string> shapes{"rect", "rrect", "frame", "ellipse", "ring", "arc", "poly",
                                              "hex", "hexframe", "line", "star", "fir"};
    return shapes.count(k) > 0;
  }

  // The geometry of a shape command; `reserve` tokens at the end are not its own (the paint).
  static Shape shape(const std::string& kind, Args& a, std::size_t reserve) {
    if (kind == "rect" || kind == "rrect") {
      // Separate declarators are evaluated from left to right, so the tokens are taken in the
      // written order. Reading them directly inside an argument list would leave that order
      // unspecified.
      const float x = a.x(), y = a.y(), w = a.num(), h = a.num();
      const Radii r = kind == "rrect" ? a.radii() : Radii{0, 0, 0, 0};
      return {{x, y, x + w, y + h}, rrectInside(x, y, w, h, r)};
    }
    if (kind == "frame") {
      const float x = a.x(), y = a.y(), w = a.num(), h = a.num();
      const Radii r = a.radii();
      const float t = a.num();
      // Taking the thickness off the radii keeps the border even around corners: radius 6 with
      // thickness 2 gives an inner radius of 4 about the same centre. When twice the thickness
      // reaches the width or height, the inner part is empty and the frame is solid.
      auto in = [t](float v) { return std::max(v - t, 0.0f); };
      const auto outer = rrectInside(x, y, w, h, r);
      const auto inner = rrectInside(x + t, y + t, w - 2 * t, h - 2 * t, {in(r.tl), in(r.tr), in(r.br), in(r.bl)});
      return {{x, y, x + w, y + h}, [=](float px, float py) { return outer(px, py) && !inner(px, py); }};
    }
    if (kind == "ellipse") {
      const float cx = a.x(), cy = a.y(), rx = a.num(), ry = a.num();
      return {{cx - rx, cy - ry, cx + rx, cy + ry}, ellipseInside(cx, cy, rx, ry)};
    }
    if (kind == "ring" || kind == "arc") {
      const float cx = a.x(), cy = a.y(), rx = a.num(), ry = a.num(), t = a.num();
      float from = 0, to = 360;
      if (kind == "arc") from = a.num(), to = a.num();
      const auto outer = ellipseInside(cx, cy, rx, ry), inner = ellipseInside(cx, cy, rx - t, ry - t);
      // Angles in degrees, clockwise from the right (y grows downwards).
      auto inAngle = [=](float px, float py) {
        if (from == 0 && to == 360) return true;
        float deg = std::atan2(py - cy, px - cx) * 180.0f / std::numbers::pi_v<float>;
        // atan2 gives -180..180. The first step brings it to 0..360 and the second lifts angles
        // below from by a turn, so an arc across the right-hand side is written with to above 360:
        // for 300 to 420, a point at 30 degrees counts as 390 and is inside. From 300 to 60 would
        // match nothing.
        if (deg < 0) deg += 360;
        if (deg < from) deg += 360;
        return deg >= from && deg <= to;
      };
      return {{cx - rx, cy - ry, cx + rx, cy + ry},
              [=](float px, float py) { return outer(px, py) && !inner(px, py) && inAngle(px, py); }};
    }
    if (kind == "poly") {
      Points pts;
      // Reads pairs while at least two tokens remain besides the reserved ones. For three points
      // and a paint, 7 tokens go to 5, 3 and 1, and the last is left for the paint.
      while (a.left() > reserve + 1) {
        const float x = a.x();
        pts.emplace_back(x, a.y());
      }
      if (pts.size() < 3) throw Error(a.w() + ": poly needs three points");
      return {boundsOf(pts), polyInside(pts)};
    }
    if (kind == "hex") {
      const float x = a.x(), y = a.y(), w = a.num(), h = a.num();
      const Points pts = hexPoints(x, y, w, h);
      return {boundsOf(pts), polyInside(pts)};
    }
    if (kind == "hexframe") {
      const float x = a.x(), y = a.y(), w = a.num(), h = a.num(), t = a.num();
      const auto outer = polyInside(hexPoints(x, y, w, h));
      // The slanted sides are at 45 degrees, so an even border needs a longer step along x.
      const float sx = t * std::numbers::sqrt2_v<float>;
      const auto inner = polyInside(hexPoints(x + sx, y + t, w - 2 * sx, h - 2 * t));
      return {{x, y, x + w, y + h}, [=](float px, float py) { return outer(px, py) && !inner(px, py); }};
    }
    if (kind == "line") {
      const float x1 = a.x(), y1 = a.y(), x2 = a.x(), y2 = a.y(), width = a.num();
      const float half = width / 2;
      // Measures the distance to the nearest point of the segment. Clamping t to the ends gives
      // round caps, and a segment of no length becomes a disc.
      auto in = [=](float px, float py) {
        const float vx = x2 - x1, vy = y2 - y1;
        const float len2 = vx * vx + vy * vy;
        float t = len2 > 0 ? ((px - x1) * vx + (py - y1) * vy) / len2 : 0;
        t = std::clamp(t, 0.0f, 1.0f);
        const float dx = px - (x1 + t * vx), dy = py - (y1 + t * vy);
        return dx * dx + dy * dy <= half * half;
      };
      return {{std::min(x1, x2) - half, std::min(y1, y2) - half, std::max(x1, x2) + half, std::max(y1, y2) + half}, in};
    }
    if (kind == "star") {
      const float cx = a.x(), cy = a.y(), outer = a.num(), inner = a.num();
      const int n = static_cast<int>(a.num());
      const float rot = a.num();
      if (n < 2 || n > 64) throw Error(a.w() + ": star points 2..64");
      Points pts;
      // Outer and inner corners alternate, 180 / n degrees apart: 36 for five points. Taking off
      // 90 makes the first one point straight up when rot is 0.
      for (int k = 0; k < 2 * n; ++k) {
        const float ang = (rot - 90 + 180.0f * static_cast<float>(k) / static_cast<float>(n)) * std::numbers::pi_v<float> / 180;
        const float rad = k % 2 ? inner : outer;
        pts.emplace_back(cx + rad * std::cos(ang), cy + rad * std::sin(ang));
      }
      return {boundsOf(pts), polyInside(pts)};
    }
    // fir
    const float cx = a.x(), top = a.y(), bottom = a.y(), half = a.num();
    const Points pts = firPoints(cx, top, bottom, half);
    return {boundsOf(pts), polyInside(pts)};
  }

  // Runs the command that starts at token i and leaves i behind its last argument. extraX and
  // extraY are the shifts of the enclosing repeats, added to the translation.
  void runFrom(const Line& line, std::size_t& i, float extraX, float extraY) {
    Args a{line, i, tx_ + extraX, ty_ + extraY};
    const std::string cmd = a.token().text;
    if (cmd == "repeat") {
      const int n = static_cast<int>(a.num());
      const float sx = a.num(), sy = a.num();
      const std::size_t start = i;
      // Parses the same tokens again on each round with a larger shift: repeat 3 10 0 before a
      // rect at x = 5 draws it at 5, 15 and 25. Repeats nest, and their shifts add up. Leftover
      // arguments are checked by the inner call, so this branch returns early.
      for (int k = 0; k < n; ++k) {
        std::size_t j = start;
        runFrom(line, j, extraX + sx * static_cast<float>(k), extraY + sy * static_cast<float>(k));
        i = j;
      }
      return;
    }
    if (isShape(cmd)) {
      const Shape s = shape(cmd, a, 1);
      canvas_.fill(s.bounds, s.inside, a.paint());
    } else if (cmd == "key" || cmd == "unkey") {
      const std::string kind = a.token().text;
      Shape s;
      if (kind == "outside-rrect") {
        const float x = a.x(), y = a.y(), w = a.num(), h = a.num();
        const auto in = rrectInside(x, y, w, h, a.radii());
        // Turns the rectangle inside out to key the corners around a window. The bounds stay unset
        // here, because key looks at the predicate alone.
        s.inside = [in](float px, float py) { return !in(px, py); };
      } else if (isShape(kind)) {
        s = shape(kind, a, 0);
      } else {
        throw Error(line.where + ": unknown shape " + kind);
      }
      canvas_.key(s.inside, cmd == "key");
    } else if (cmd == "translate") {
      // Read with num(), so the step adds to the present translation instead of counting it twice.
      // It holds for the lines that follow.
      tx_ += a.num();
      ty_ += a.num();
    } else if (cmd == "fill") {
      const Paint p = a.paint();
      canvas_.fill({0, 0, static_cast<float>(canvas_.width()), static_cast<float>(canvas_.height())},
                   [](float, float) { return true; }, p);
    } else if (cmd == "glow") {
      const float cx = a.x(), cy = a.y(), rx = a.num(), ry = a.num();
      const Colour c = a.colour();
      // Falls off with the square of the distance: a soft light without a visible edge.
      Paint p{Paint::Kind::Radial, {}};
      // Paint::at is linear between stops, so nine of them approximate the curve. Halfway out the
      // alpha is a quarter of the given one, and it reaches zero at the rim.
      for (int k = 0; k <= 8; ++k) {
        const float t = static_cast<float>(k) / 8;
        p.stops.push_back({c.r, c.g, c.b, c.a * (1 - t) * (1 - t)});
      }
      canvas_.fill({cx - rx, cy - ry, cx + rx, cy + ry}, ellipseInside(cx, cy, rx, ry), p);
    } else if (cmd == "shadow") {
      const float x = a.x(), y = a.y(), w = a.num(), h = a.num();
      const Radii r = a.radii();
      const float radius = a.num();
      const Colour c = a.colour();
      // The blurred shape is painted over what is already there, middle included, so a shadow line
      // belongs before the shape that casts it.
      canvas_.soft(rrectInside(x, y, w, h, r), radius, c, 1.0f);
    } else if (cmd == "text" || cmd == "textglow") {
      drawText(cmd == "textglow", a);
    } else if (cmd == "noise") {
      const float amount = a.num();
      // The seed passes through a float, which holds whole numbers exactly up to 16777216; larger
      // ones may be rounded to a neighbour.
      canvas_.noise(amount, static_cast<std::uint32_t>(a.num()));
    } else {
      throw Error(line.where + ": unknown command " + cmd);
    }
    if (a.more()) throw Error(line.where + ": too many arguments");
  }

  // Plain text takes a paint, a glow takes a colour and a radius. Options and the quoted string
  // follow in any order, and a later string replaces an earlier one.
  void drawText(bool glow, Args& a) {
    const float x = a.x(), y = a.y();
    const int size = static_cast<int>(a.num());
    const std::string align = a.token().text;
    Paint p;
    float radius = 0;
    if (!glow) {
      p = a.paint();
    } else {
      p.stops.push_back(a.colour());
      radius = a.num();
    }
    bool bold = false, italic = false;
    std::string text;
    bool haveText = false;
    while (a.more()) {
      const Token& t = a.token();
      if (t.quoted) text = t.text, haveText = true;
      else if (t.text == "bold") bold = true;
      else if (t.text == "italic") italic = true;
      else throw Error(a.w() + ": unknown text option " + t.text);
    }
    if (!haveText) throw Error(a.w() + ": text needs a quoted string");
    int tw = 0, th = 0, advance = 0;
    const auto cov = fonts_.render(text, size, bold, italic, tw, th, advance);
    float left = x;
    // Rounds to a whole pixel: at x = 50 an advance of 21 gives 39.5 and so 40.
    if (align == "c") left = std::round(x - static_cast<float>(advance) / 2);
    else if (align == "r") left = x - static_cast<float>(advance);
    else if (align != "l") throw Error(a.w() + ": align is l, c or r");
    // Room for the blur to spread: radius 6 gives box radius 3, whose three passes reach 9, and
    // the padding is 9.
    const int pad = static_cast<int>(std::ceil(radius * 1.5f));
    const int mw = tw + 2 * pad, mh = th + 2 * pad;
    std::vector<float> mask(static_cast<std::size_t>(mw) * mh, 0.0f);
    for (int yy = 0; yy < th; ++yy)
      for (int xx = 0; xx < tw; ++xx)
        mask[static_cast<std::size_t>(yy + pad) * mw + xx + pad] = cov[static_cast<std::size_t>(yy) * tw + xx] / 255.0f;
    if (radius > 0) {
      blur(mask, mw, mh, static_cast<int>(std::lround(radius / 2)));
      // Blurring thins out narrow strokes, so the glow is raised again: 0.2 becomes 0.5, and 0.4
      // or more is full.
      for (float& m : mask) m = std::min(1.0f, m * 2.5f);
    }
    // Moving back by the padding puts a glow right under plain text drawn at the same position.
    // The paint box leaves out the padding, so a gradient spans the letters themselves.
    canvas_.fillMask(mask, mw, mh, left - static_cast<float>(pad), y - static_cast<float>(pad),
                     {left, y, left + static_cast<float>(advance), y + static_cast<float>(th)}, p);
  }
};

// Whole or not at all: a build stopped half-way must not leave a cut picture that make then
// takes for finished.
void writeFile(const fs::path& path, const std::string& data) {
  try {
    core::writeFileAtomic(path.string(), data);
  } catch (const core::FileError&) {
    throw Error("cannot write " + path.string());
  }
}

// The mask limits the value to six digits, so with the # and the closing zero it fills the 8 bytes
// exactly. The result is in the form parseColour reads.
std::string colourText(std::uint32_t c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%06x", c & 0xFFFFFF);
  return buf;
}

int run(int argc, char** argv) {
  std::string font, out, mode, colours;
  bool partial = false;
  std::vector<std::string> arts, texts;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw Error(arg + " needs a value");
      return argv[++i];
    };
    // Whatever matches no option counts as a description file, including a misspelt option.
    if (arg == "--font") font = value();
    else if (arg == "--out") out = value();
    else if (arg == "--mode") mode = value();
    else if (arg == "--colours") colours = value();
    else if (arg == "--partial") partial = true;
    else if (arg == "--text") texts.push_back(value());
    else arts.push_back(arg);
  }
  if (font.empty() || out.empty() || arts.empty() || (mode != "files" && mode != "resources"))
    throw Error("usage: skinart --font F --out DIR --mode files|resources [--colours spalvos.txt] FILE.art...");

  // The skin's own colours are known to the art, so frames can melt into the window's background.
  if (!colours.empty() && !fs::exists(colours)) throw Error("cannot read " + colours);
  const core::SkinColours sc = colours.empty() ? core::SkinColours{} : core::LoadSkinColours(colours);
  Description d;
  // Set before the descriptions are read, because variables are replaced during reading. A set
  // line in the art can override them.
  d.vars["table"] = colourText(sc.table());
  d.vars["button"] = colourText(sc.button());
  d.vars["field"] = colourText(sc.field());
  for (const std::string& art : arts) d.read(art);

  std::set<std::string> known;
  // Images are named after resources in both modes; file names come in when writing. A name that
  // is no slot is an error even with --partial.
  for (const auto& [file, resource] : core::SkinSlots()) known.insert(resource);
  for (const auto& [name, image] : d.images)
    if (!known.count(name)) throw Error("image " + name + " is not a skin slot");

  fs::create_directories(out);
  // Shared by the images, so a font size and style is opened once for the whole run.
  Fonts fonts(font);
  std::string rc;
  for (const auto& [file, resource] : core::SkinSlots()) {
    // Comes before the lookup, so a description used for files may lack these images without
    // --partial.
    if (mode == "files" && file.empty()) continue;  // the answer banners live only in the library
    const auto it = d.images.find(resource);
    if (it == d.images.end()) {
      if (partial) continue;
      throw Error("the description has no image " + resource);
    }
    Canvas canvas(it->second.width, it->second.height);
    Renderer renderer(canvas, fonts);
    for (const Line& line : it->second.lines) renderer.run(line);
    const std::string name = mode == "files" ? file : resource + ".bmp";
    writeFile(fs::path(out) / name, core::encodeBmp24(canvas.toBitmap()));
    rc += resource + " BITMAP \"" + name + "\"\n";
  }
  // Written after the bitmaps it names; with --partial it lists the ones that were drawn.
  if (mode == "resources") writeFile(fs::path(out) / "skin.rc", rc);
  for (const std::string& text : texts) {
    // Binary mode hands over the line ends unchanged, so the loop below sees them as they are.
    std::ifstream in(text, std::ios::binary);
    if (!in) throw Error("cannot read " + text);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string crlf;
    for (char c : content) {
      // Dropping the existing CR first means a file that already has CR LF does not end up with
      // two.
      if (c == '\r') continue;
      if (c == '\n') crlf += '\r';
      crlf += c;
    }
    writeFile(fs::path(out) / fs::path(text).filename(), crlf);
  }
  return 0;
}

}  // namespace

// Failures from any step end here as one message and exit status 1, which lets a build stop.
int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "skinart: " << e.what() << "\n";
    return 1;
  }
}
