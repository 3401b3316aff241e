#include "game/skin_window.h"

#include "core/cp1257.h"
#include "core/game_config.h"
#include "core/skin_colours.h"
#include "game/skin.h"

namespace game {

SkinWindow::SkinWindow(Game& game)
    : GameDialog(game, "SKIN", 185, 233, core::cp(" [?] Aplinkos keitimas")),
      skinb(add<ui::ListBox>("skinb")),
      gerai(addButton(*this, "Shape5", "Label4", "Gerai", 8, 200, 89, 17)),
      atsaukti(addButton(*this, "Shape3", "Label2", core::cp("Atšaukti"), 88, 200, 89, 17)),
      Label4(gerai.label),
      Label2(atsaukti.label) {
  caption = "ProtoVartija - Skins";
  // The two buttons side by side under the list, inside the 185-pixel body.
  gerai.shape.setBounds(4, 188, 85, 17);
  gerai.label.setBounds(4, 190, 85, 15);
  atsaukti.shape.setBounds(96, 188, 85, 17);
  atsaukti.label.setBounds(96, 190, 85, 15);
  skinb.setBounds(16, 24, 153, 145);
  skinb.font.colour = ui::rgb(204, 204, 204);
  skinb.sorted = true;
  for (const auto& name : core::ListSkins(g.path("\\skins"))) skinb.addItem(name);
  skinb.itemIndex = -1;
  onShow = [this] {
    paintFrame();
    skinb.background = g.ButtonColour();
    gerai.shape.brush = g.ButtonColour();
    atsaukti.shape.brush = g.ButtonColour();
    if (!placed_) {
      centreOver(g.mainForm());
      placed_ = true;
    }
  };
  Label4.onClick = [this] { GeraiClick(); };
  Label2.onClick = [this] { hide(); };
  cancelButtons = {&Label2};
  defaultButtons = {&Label4};
}

void SkinWindow::GeraiClick() {
  const int i = skinb.itemIndex;
  g.cfg.SkinName = i >= 0 && i < static_cast<int>(skinb.items.size()) ? skinb.items[static_cast<std::size_t>(i)] : "";
  if (g.cfg.SkinName.empty()) {
    hide();
    return;
  }
  const std::string chosen = g.cfg.SkinName;
  core::LineList cfgLines;
  const std::string cfgPath = g.path("\\game.cfg");
  cfgLines.loadFromFile(cfgPath, 1, 1);  // a missing game.cfg stops here with the error box
  try {
    ApplySkin(g);
  } catch (const ui::ProgramEnd&) {
    // The default skin's library is gone: the choice is still stored before the game ends.
    core::RewriteGameConfig(cfgPath, {"skin"}, {"skin=" + chosen});
    throw;
  }
  core::RewriteGameConfig(cfgPath, {"skin"}, {"skin=" + chosen});
  LoadSkinColours(g);
  hide();
}

void SkinWindow::applyPlainLetters() { plainLetters(Label2); }

}  // namespace game
