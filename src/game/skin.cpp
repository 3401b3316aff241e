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
  MainWindow& f = *g.mainWindow;
  return {&g.splash->image1,
          &f.menuButton1,
          &f.menuButton2,
          &f.menuButton3,
          &f.menuButton4,
          &f.menuButton5,
          &f.menuButton6,
          &f.Logo,
          &f.panel,
          &f.helpsPicture,
          &f.ladderPicture,
          &f.scorePicture,
          &f.cycleDonePicture,
          &f.playAgainButton,
          &f.questionPicture,
          &f.answerPicture1,
          &f.removeHelp,
          &f.skipHelp,
          &f.removeHelpLit,
          &f.skipHelpLit,
          &f.rightBanner,
          &f.wrongBanner};
}

BitmapPtr loadSkinFile(const std::string& path) {
  const std::string bytes = core::readWholeFile(path);
  std::string why;
  auto bmp = core::decodeBmpFile(bytes, &why);
  if (!bmp) throw core::FileError(core::cp("Pažeistas aplinkos paveikslėlis: ") + core::pathForMessage(path) + " (" + why + ")", path);
  return std::make_shared<const core::Bitmap>(std::move(*bmp));
}

}  // namespace

void LoadSkinColours(Game& g) {
  // The colours are looked up beside the program. An installed game's program lies apart from
  // the player's game folder, whose skins (the player's own ones too) then bring their colours.
  std::string file = g.programDir + "/skins/" + g.cfg.SkinName + "/spalvos.txt";
  if (!core::fileExists(file) && core::IsPlainFileName(g.cfg.SkinName))
    file = g.path("\\skins\\" + g.cfg.SkinName + "\\spalvos.txt");
  g.colours = core::fileExists(file) ? core::LoadSkinColours(file) : core::SkinColours{};
  g.mainWindow->backgroundShape.brush = g.TableColour();
  g.mainWindow->panelButtonFrame.brush = g.TableColour();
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
    g.mainWindow->bannerPicture.setPicture(load("VIRSUS"));
    g.mainWindow->answerPicture2.setPicture(load("ATSAKYMAS"));
    g.mainWindow->answerPicture3.setPicture(load("ATSAKYMAS"));
  } else if (!g.cfg.SkinName.empty()) {
    LoadSkinColours(g);
    const std::string folder = g.path("\\skins\\" + g.cfg.SkinName);
    for (std::size_t i = 0; i < slots.size() && i < controls.size(); ++i) {
      if (slots[i].first.empty()) continue;  // the answer banners come only from the library
      controls[i]->setPicture(loadSkinFile(folder + "/" + slots[i].first));
    }
    g.mainWindow->answerPicture2.setPicture(g.mainWindow->answerPicture1.picture);
    g.mainWindow->answerPicture3.setPicture(g.mainWindow->answerPicture1.picture);
    g.mainWindow->bannerPicture.setPicture(g.splash->image1.picture);
  }
  AlignMenuButtons(g);
}

void AlignMenuButtons(Game& g) {
  MainWindow& f = *g.mainWindow;
  for (int k = 2; k <= 6; ++k)
    f.menuButtons[k]->left = f.menuButtons[k - 1]->left + f.menuButtons[k - 1]->width - f.menuButtons[k]->width;
  for (int k = 1; k <= 6; ++k) f.menuLabels[k + 1]->left = f.menuButtons[k]->left;
}

}  // namespace game
