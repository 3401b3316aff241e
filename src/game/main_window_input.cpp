// The main window's input beyond clicks: the hover glow, the keys bound to the answers and the
// panel, and the scale shortcut.
#include <algorithm>

#include "core/game_config.h"
#include "game/main_window.h"

namespace game {

namespace {
constexpr int kGlowStepLimit = 9;
}  // namespace

// ---- Hover glow --------------------------------------------------------------------------

void MainWindow::StartGlow(ui::Label& label) {
  if (&label != LastGlowLabel) {
    ResetHover();
    LastGlowLabel = &label;
  }
  GlowLabel = &label;
  glowTimer.setInterval(kAnimationInterval);
}

void MainWindow::glowTimerFired() {
  BaseTextColour = kBaseTextColour;
  if (GlowSteps > kGlowStepLimit) {
    glowTimer.setInterval(0);
    return;
  }
  glowRed = static_cast<std::uint8_t>(glowRed + 11);
  glowGreen = static_cast<std::uint8_t>(glowGreen + 6);
  glowBlue = static_cast<std::uint8_t>(glowBlue + 8);
  ++GlowSteps;
  GlowColour = ui::rgb((kBaseTextColour.r + glowRed) & 0xFF, (kBaseTextColour.g + glowGreen) & 0xFF,
                          (kBaseTextColour.b - glowBlue) & 0xFF);
  if (GlowLabel) GlowLabel->font.colour = GlowColour;
}

void MainWindow::StopGlow() {
  GlowSteps = 0;
  glowRed = glowGreen = glowBlue = 0;
  glowTimer.setInterval(0);
  if (GlowLabel) GlowLabel->font.colour = BaseTextColour;
}

void MainWindow::ResetHover() {
  removeHelpLit.visible = false;
  skipHelpLit.visible = false;
  if (!panel.visible) {
    StopGlow();
  } else {
    yesLabel.font.colour = BaseTextColour;
    noLabel.font.colour = BaseTextColour;
  }
}

void MainWindow::FormKeyDown(int vk) {
  // The "+" key of the main block ("=" unshifted) and of the keypad; "-" likewise.
  const int step = (vk == ui::keys::kPlus || vk == ui::keys::kKeypadPlus)     ? 1
                   : (vk == ui::keys::kMinus || vk == ui::keys::kKeypadMinus) ? -1
                                                                           : 0;
  if (step == 0 || !app().ctrlDown()) return;
  scaleKey_ = vk;
  ChangeScale(step);
}

void MainWindow::ChangeScale(int step) {
  // A step up stops at the largest scale the screen holds; a step down is always there.
  if (step > 0 && app().scale() + step > app().fittingScale(width, height)) return;
  const int scale = std::clamp(app().scale() + step, 1, ui::kMaxScale);
  if (scale == app().scale()) return;
  app().setScale(scale);
  // Grown past the screen's edge: bring the whole window back into view.
  if (left < 0 || top < 0 || left + width > app().screenWidth() || top + height > app().screenHeight())
    centreOnScreen();
  moveSplashAlong();
  g.cfg.Scale = scale;
  core::RewriteGameConfig(g.path("\\game.cfg"), {core::kScaleKey}, {core::ScaleLine(scale)});
}

void MainWindow::FormKeyUp(int vk) {
  if (vk == scaleKey_) {
    scaleKey_ = 0;
    return;
  }
  const int key = vk & 0xFF;
  const auto& k = g.cfg.KeyCodes;
  auto bound = [key](int code) { return code != 0 && code == key; };
  if (bound(k[3]) && panel.visible) yesClick();
  if (bound(k[4]) && panel.visible && noLabel.visible) noClick();
  // A pick by key glows as a pick under the mouse does: the confirm panel shows what it asks.
  // After a lost game the same keys answer "Taip" / "Ne" and pick nothing: no glow that would
  // make the next question's answer look picked.
  auto pick = [this](int n, ui::Label& label) {
    if (!panel.visible && !g.round.view().gameOver) StartGlow(label);
    answerClick(n);
  };
  if (bound(k[0]) && answerLabel1.visible) pick(1, answerLabel1);
  if (bound(k[1]) && answerLabel2.visible) pick(2, answerLabel2);
  if (bound(k[2]) && answerLabel3.visible) pick(3, answerLabel3);
}

}  // namespace game
