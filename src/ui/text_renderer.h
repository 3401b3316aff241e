// Fonts and rendered text for the painter. Internal to the toolkit.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "ui/ui.h"

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace ui::detail {

// Splits text into display lines: CR LF, CR or LF break a line; with wrapWidth > 0 a line
// is also broken between words so that it fits (a single longer word stays whole).
std::vector<std::string> layoutLines(const std::string& text, int wrapWidth,
                                     const std::function<int(const std::string&)>& measure);

// Case-insensitive comparisons within code page 1257 (accented letters included).
bool lessNoCase(const std::string& a, const std::string& b);
bool equalNoCase(char a, char b);

class TextRenderer {
 public:
  TextRenderer(std::vector<std::string> msSansSerifFiles, std::vector<std::string> tahomaFiles);
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // The rendered line (owned by the cache, valid until the next render call), or null when
  // the text is empty or no font could be opened.
  SDL_Surface* render(const Font& font, Colour colour, const std::string& text);
  int width(const Font& font, const std::string& text);
  int lineHeight(const Font& font);
  // Whether the file opens as a font that has letters; a file that does not is never drawn
  // with (the next one is tried).
  static bool usable(const std::string& path);

 private:
  struct Loaded {
    TTF_Font* font = nullptr;
    bool byteIndexed = false;  // a Windows bitmap font: glyphs indexed by the code page byte
  };
  const Loaded* fontFor(const Font& font);
  Loaded open(FontFace face, int height, bool bold);
  std::vector<std::string> candidates(FontFace face) const;
  void clearText();

  std::vector<std::string> sansFiles_;
  std::vector<std::string> tahomaFiles_;
  std::map<std::tuple<int, int, bool>, Loaded> fonts_;
  std::unordered_map<std::string, SDL_Surface*> text_;
};

}  // namespace ui::detail
