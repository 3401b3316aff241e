// Skins: the bitmaps of the active skin on the main window and the splash, and its colours.
#include <memory>

#include "core/bitmap.h"
#include "core/cp1257.h"
#include "core/files.h"
#include "core/pe_resources.h"
#include "core/skin_colours.h"
#include "game/main_window.h"
#include "game/splash.h"

namespace game {

namespace {

using BitmapPtr = std::shared_ptr<const core::Bitmap>;

// The controls that take the skin's pictures, in the order of the skin's slots.
std::vector<ui::Image*> slotControls(Game& g) {
  TForm1& f = *g.form1;
  return {&g.splash->image1, &f.b1, &f.b2, &f.b3, &f.b4, &f.b5, &f.b6, &f.Logo, &f.Lentele, &f.pagalbos,
          &f.taskai, &f.taskaj, &f.finish, &f.pernaujas, &f.Klausimas, &f.Atsakymas1, &f.p1, &f.p2,
          &f.p11, &f.p22, &f.tBit, &f.nBit};
}

BitmapPtr loadSkinFile(const std::string& path) {
  const std::string bytes = core::readWholeFile(path);
  std::string why;
  auto bmp = core::decodeBmpFile(bytes, &why);
  if (!bmp) throw core::FileError(core::cp("Pažeistas aplinkos paveikslėlis: ") + path + " (" + why + ")", path);
  return std::make_shared<const core::Bitmap>(std::move(*bmp));
}

}  // namespace

void LoadSkinColours(Game& g) {
  const std::string file = g.programDir + "/skins/" + g.cfg.SkinName + "/spalvos.txt";
  g.colours = core::fileExists(file) ? core::LoadSkinColours(file) : core::SkinColours{};
  g.form1->Shape1.brush = g.TableColour();
  g.form1->Shape.brush = g.TableColour();
  g.splash->Shape1.brush = g.TableColour();
}

void ApplySkin(Game& g) {
  const auto slots = core::SkinSlots();
  const auto controls = slotControls(g);
  // A name from game.cfg that is not a plain folder name ("..", a path) is no skin folder.
  if ((!g.cfg.SkinName.empty() && !core::IsPlainFileName(g.cfg.SkinName)) || !core::dirExists(g.path("\\skins\\" + g.cfg.SkinName)))
    g.cfg.SkinName = core::kDefaultSkinName;

  if (g.cfg.SkinName == core::kDefaultSkinName) {
    std::string why;
    auto lib = core::ResourceLibrary::open(g.libraryPath(), &why);
    if (!lib) {
      g.fatal(core::cp("Klaida bandant kreiptis į \"protovartija.dll\" failą. Prašome perinstaliuoti ProtoVartiją."));
    }
    auto load = [&](const std::string& name) -> BitmapPtr {
      auto dib = lib->bitmapDib(name);
      if (!dib) return nullptr;
      auto bmp = core::decodeDib(*dib);
      return bmp ? std::make_shared<const core::Bitmap>(std::move(*bmp)) : nullptr;
    };
    for (std::size_t i = 0; i < slots.size() && i < controls.size(); ++i)
      controls[i]->setPicture(load(slots[i].second));
    g.form1->Image1.setPicture(load("VIRSUS"));
    g.form1->Atsakymas2.setPicture(load("ATSAKYMAS"));
    g.form1->Atsakymas3.setPicture(load("ATSAKYMAS"));
  } else if (!g.cfg.SkinName.empty()) {
    LoadSkinColours(g);
    const std::string folder = g.path("\\skins\\" + g.cfg.SkinName);
    for (std::size_t i = 0; i < slots.size() && i < controls.size(); ++i) {
      if (slots[i].first.empty()) continue;  // the answer banners come only from the library
      controls[i]->setPicture(loadSkinFile(folder + "/" + slots[i].first));
    }
    g.form1->Atsakymas2.setPicture(g.form1->Atsakymas1.picture);
    g.form1->Atsakymas3.setPicture(g.form1->Atsakymas1.picture);
    g.form1->Image1.setPicture(g.splash->image1.picture);
  }
  AlignMenuButtons(g);
}

void AlignMenuButtons(Game& g) {
  TForm1& f = *g.form1;
  for (int k = 2; k <= 6; ++k) f.b[k]->left = f.b[k - 1]->left + f.b[k - 1]->width - f.b[k]->width;
  for (int k = 1; k <= 6; ++k) f.menu[k + 1]->left = f.b[k]->left;
}

}  // namespace game
