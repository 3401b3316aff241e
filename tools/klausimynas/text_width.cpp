#include "text_width.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>

#include "core/cp1257.h"
#include "core/files.h"

namespace klausimynas {

namespace {

long ceil26(long v) { return (v + 63) >> 6; }

}  // namespace

struct TextWidth::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  bool byteIndexed = false;
  FT_Int32 loadFlags = FT_LOAD_DEFAULT;

  ~Impl() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

std::unique_ptr<TextWidth> TextWidth::Open(const std::string& fontPath, int pixelHeight, std::string* why) {
  auto fail = [&](std::string reason) -> std::unique_ptr<TextWidth> {
    if (why) *why = fontPath + ": " + std::move(reason);
    return nullptr;
  };
  const int wanted = std::max(1, pixelHeight);
  auto impl = std::make_unique<Impl>();
  if (FT_Init_FreeType(&impl->library) != 0) return fail("nepavyko paleisti FreeType");
  FT_Face probe = nullptr;
  if (FT_New_Face(impl->library, fontPath.c_str(), 0, &probe) != 0) return fail("šrifto failo nepavyko atverti");
  int height = 0;
  impl->byteIndexed = core::IsBitmapFontFile(fontPath);
  if (impl->byteIndexed) {
    // Every face of a .fon holds one fixed size; like the game, take the nearest height.
    const long faces = std::clamp<long>(probe->num_faces, 1, 64);
    FT_Face best = nullptr;
    int bestDiff = 0;
    for (long i = 0; i < faces; ++i) {
      FT_Face f = probe;
      if (i > 0 && FT_New_Face(impl->library, fontPath.c_str(), i, &f) != 0) continue;
      if (f->num_fixed_sizes < 1 || FT_Select_Size(f, 0) != 0) {
        FT_Done_Face(f);
        continue;
      }
      const int h = static_cast<int>(ceil26(f->size->metrics.height));
      const int diff = std::abs(h - wanted);
      if (!best || diff < bestDiff) {
        if (best) FT_Done_Face(best);
        best = f;
        bestDiff = diff;
        height = h;
      } else {
        FT_Done_Face(f);
      }
    }
    if (!best) return fail("šrifte nėra nė vieno tinkamo dydžio");
    // A bitmap font's only character map is not selected by default; without it every byte
    // would give the default glyph.
    if (!best->charmap && best->num_charmaps > 0) FT_Set_Charmap(best, best->charmaps[0]);
    impl->face = best;
  } else {
    if (!FT_IS_SCALABLE(probe)) {
      FT_Done_Face(probe);
      return fail("šriftas nei bitmap .fon, nei keičiamo dydžio");
    }
    // Point sizes at 72 dpi, the one whose ascender-to-descender height is nearest.
    int bestSize = wanted, bestDiff = 1 << 30;
    for (int pt = 1; pt <= wanted * 2 + 8; ++pt) {
      if (FT_Set_Char_Size(probe, 0, pt * 64, 0, 0) != 0) continue;
      const FT_Fixed scale = probe->size->metrics.y_scale;
      const int h = static_cast<int>(ceil26(FT_MulFix(probe->ascender - probe->descender, scale)));
      if (std::abs(h - wanted) < bestDiff) {
        bestDiff = std::abs(h - wanted);
        bestSize = pt;
        height = h;
      }
    }
    if (FT_Set_Char_Size(probe, 0, bestSize * 64, 0, 0) != 0) {
      FT_Done_Face(probe);
      return fail("šrifto dydžio nepavyko nustatyti");
    }
    impl->face = probe;
    impl->loadFlags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT;
  }
  std::unique_ptr<TextWidth> w(new TextWidth());
  w->impl_ = std::move(impl);
  w->height_ = height;
  return w;
}

TextWidth::~TextWidth() = default;

int TextWidth::width(std::string_view text) const {
  FT_Face face = impl_->face;
  long x = 0;      // pen position, 26.6
  long minx = 0;   // ink extent, whole pixels
  long maxx = 0;
  for (unsigned char byte : text) {
    const FT_ULong code = impl_->byteIndexed ? byte : static_cast<FT_ULong>(core::unicodeOf(byte));
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (FT_Load_Glyph(face, index, impl_->loadFlags) != 0) continue;
    const FT_Glyph_Metrics& m = face->glyph->metrics;
    const long left = (x >> 6) + (m.horiBearingX >> 6);
    minx = std::min(minx, left);
    maxx = std::max(maxx, left + ceil26(m.width));
    x += m.horiAdvance;
  }
  maxx = std::max(maxx, ceil26(x));
  return static_cast<int>(maxx - minx);
}

}  // namespace klausimynas
