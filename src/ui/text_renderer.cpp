#include "ui/text_renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>

#include "core/cp1257.h"
#include "core/files.h"

namespace ui::detail {
namespace {

// Rendered lines kept for reuse; the glow and the fades cycle through a few colours per
// label, so a few thousand entries cover every screen. Past that the cache starts afresh.
constexpr std::size_t kTextCacheLimit = 4096;

bool regularFile(const std::string& path) { return core::fileExists(path); }

std::vector<Uint16> ucs2Bytes(const std::string& text) {
  std::vector<Uint16> out;
  out.reserve(text.size() + 1);
  for (char c : text) {
    if (c != 0) out.push_back(static_cast<unsigned char>(c));
  }
  out.push_back(0);
  return out;
}

}  // namespace

std::vector<std::string> layoutLines(const std::string& text, int wrapWidth,
                                     const std::function<int(const std::string&)>& measure) {
  std::vector<std::string> paragraphs;
  std::string cur;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      paragraphs.push_back(cur);
      cur.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      cur += c;
    }
  }
  paragraphs.push_back(cur);
  if (wrapWidth <= 0) return paragraphs;

  std::vector<std::string> lines;
  for (const auto& para : paragraphs) {
    // Tokens are a run of blanks followed by a word, so blanks inside a line survive.
    std::string line;
    std::size_t i = 0;
    bool any = false;
    while (i < para.size()) {
      std::size_t j = i;
      while (j < para.size() && para[j] == ' ') ++j;
      while (j < para.size() && para[j] != ' ') ++j;
      std::string token = para.substr(i, j - i);
      i = j;
      std::string candidate = line + token;
      if (!any || measure(candidate) <= wrapWidth) {
        line = candidate;
        any = true;
      } else {
        lines.push_back(line);
        std::size_t k = token.find_first_not_of(' ');
        line = k == std::string::npos ? std::string() : token.substr(k);
      }
    }
    lines.push_back(line);
  }
  return lines;
}

TextRenderer::TextRenderer(std::vector<std::string> msSansSerifFiles, std::vector<std::string> tahomaFiles)
    : sansFiles_(std::move(msSansSerifFiles)), tahomaFiles_(std::move(tahomaFiles)) {
  if (TTF_Init() != 0) SDL_Log("TTF_Init: %s", TTF_GetError());
}

TextRenderer::~TextRenderer() {
  clearText();
  for (auto& [key, loaded] : fonts_) {
    if (loaded.font) TTF_CloseFont(loaded.font);
  }
  TTF_Quit();
}

void TextRenderer::clearText() {
  for (auto& [key, surface] : text_) SDL_FreeSurface(surface);
  text_.clear();
}

std::vector<std::string> TextRenderer::candidates(FontFace face) const {
  return face == FontFace::Tahoma ? tahomaFiles_ : sansFiles_;
}

TextRenderer::Loaded TextRenderer::open(FontFace face, int height, bool bold) {
  const int wanted = std::max(1, height);
  for (const auto& path : candidates(face)) {
    if (!usable(path)) continue;
    Loaded result;
    result.byteIndexed = core::IsBitmapFontFile(path);
    if (result.byteIndexed) {
      // A .fon holds one face per fixed size: take the one whose cell is nearest.
      TTF_Font* first = TTF_OpenFontIndex(path.c_str(), 0, 0);
      if (!first) continue;
      long faces = std::clamp<long>(TTF_FontFaces(first), 1, 64);
      TTF_Font* best = first;
      int bestDiff = std::abs(TTF_FontHeight(first) - wanted);
      for (long i = 1; i < faces; ++i) {
        TTF_Font* f = TTF_OpenFontIndex(path.c_str(), 0, i);
        if (!f) continue;
        int diff = std::abs(TTF_FontHeight(f) - wanted);
        if (diff < bestDiff) {
          TTF_CloseFont(best);
          best = f;
          bestDiff = diff;
        } else {
          TTF_CloseFont(f);
        }
      }
      result.font = best;
    } else {
      TTF_Font* f = TTF_OpenFont(path.c_str(), wanted);
      if (!f) continue;
      int bestSize = wanted, bestDiff = 1 << 30;
      for (int pt = 1; pt <= wanted * 2 + 8; ++pt) {
        if (TTF_SetFontSize(f, pt) != 0) continue;
        int diff = std::abs(TTF_FontHeight(f) - wanted);
        if (diff < bestDiff) {
          bestDiff = diff;
          bestSize = pt;
        }
      }
      TTF_SetFontSize(f, bestSize);
      // The bundled Tahoma misplaces its caron and ogonek marks at small sizes when hinted
      // to the pixel grid; light hinting keeps them on their letters.
      TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
      result.font = f;
    }
    if (bold) TTF_SetFontStyle(result.font, TTF_STYLE_BOLD);
    return result;
  }
  return {};
}

const TextRenderer::Loaded* TextRenderer::fontFor(const Font& font) {
  auto key = std::make_tuple(static_cast<int>(font.face), font.height, font.bold);
  auto it = fonts_.find(key);
  if (it == fonts_.end()) it = fonts_.emplace(key, open(font.face, font.height, font.bold)).first;
  return it->second.font ? &it->second : nullptr;
}

SDL_Surface* TextRenderer::render(const Font& font, Colour colour, const std::string& text) {
  if (text.empty()) return nullptr;
  std::string key;
  key.reserve(text.size() + 16);
  key += static_cast<char>(font.face);
  key += std::to_string(font.height);
  key += font.bold ? 'b' : 'r';
  key += static_cast<char>(colour.r);
  key += static_cast<char>(colour.g);
  key += static_cast<char>(colour.b);
  key += text;
  if (auto it = text_.find(key); it != text_.end()) return it->second;

  const Loaded* loaded = fontFor(font);
  if (!loaded) return nullptr;
  SDL_Color c{colour.r, colour.g, colour.b, 255};
  SDL_Surface* s = nullptr;
  if (loaded->byteIndexed) {
    auto units = ucs2Bytes(text);
    if (units.size() > 1) s = TTF_RenderUNICODE_Blended(loaded->font, units.data(), c);
  } else {
    std::string utf8 = core::toUtf8(text);
    s = TTF_RenderUTF8_Blended(loaded->font, utf8.c_str(), c);
  }
  if (!s) return nullptr;
  if (text_.size() >= kTextCacheLimit) clearText();
  text_.emplace(std::move(key), s);
  return s;
}

int TextRenderer::width(const Font& font, const std::string& text) {
  if (text.empty()) return 0;
  const Loaded* loaded = fontFor(font);
  if (!loaded) return 0;
  int w = 0, h = 0;
  if (loaded->byteIndexed) {
    auto units = ucs2Bytes(text);
    if (TTF_SizeUNICODE(loaded->font, units.data(), &w, &h) != 0) return 0;
  } else {
    std::string utf8 = core::toUtf8(text);
    if (TTF_SizeUTF8(loaded->font, utf8.c_str(), &w, &h) != 0) return 0;
  }
  return w;
}

bool TextRenderer::usable(const std::string& path) {
  if (!regularFile(path)) return false;
  TTF_Font* f = core::IsBitmapFontFile(path) ? TTF_OpenFontIndex(path.c_str(), 0, 0) : TTF_OpenFont(path.c_str(), 12);
  if (!f) return false;
  const bool letters = TTF_GlyphIsProvided(f, 'A') != 0;
  TTF_CloseFont(f);
  return letters;
}

int TextRenderer::lineHeight(const Font& font) {
  const Loaded* loaded = fontFor(font);
  return loaded ? TTF_FontHeight(loaded->font) : std::max(1, font.height);
}

}  // namespace ui::detail
