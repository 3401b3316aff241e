#include "game/splash.h"

#include "core/cp1257.h"
#include "game/skin.h"
#include "game/widgets.h"

namespace game {

SplashWindow::SplashWindow(Game& game)
    : ui::Form(game.app, "Splash"),
      g(game),
      Shape1(addShape(*this, "Shape1", 0, 0, 640, 480)),
      image1(add<ui::Image>("image1")),
      Kraunasi(addLabel(*this, "Kraunasi", "Kraunasi...", 504, 456, ui::rgb(128, 128, 128))),
      Timer1(game.app) {
  stayOnTop = true;
  // The curtain lies over the main window with the same banner: the same outline, not the
  // banner's key-green corners.
  transparentColorKey = ui::clKeyGreen;
  caption = "ProtoVartija";
  width = Shape1.width;  // the design size, so that its first centring matches the main window's
  height = Shape1.height;
  Shape1.brush = g.TableColour();
  Timer1.onTimer = [this] { Timer1Timer(); };
}

void SplashWindow::FormCreate() {
  if (g.cfg.AlphaBlendOn == 1) {
    centreOnScreen();
    show();
  }
  width = Shape1.width;
  height = Shape1.height;
  try {
    ApplySkin(g);
  } catch (const ui::ProgramEnd&) {
    throw;
  } catch (const std::exception& e) {
    // A broken skin file: say so, and still give the player a usable main window.
    g.app.showError(e.what());
  }
  ShowSkinnedMainWindow(g);
  Kraunasi.setCaption(Kraunasi.caption + ".");
  if (g.cfg.AlphaBlendOn == 1) {
    alphaBlend = true;
    alphaBlendValue = 255;
    Timer1.setInterval(50);
  }
}

void SplashWindow::Timer1Timer() {
  alphaBlend = true;
  if (alphaBlendValue > 40) {
    alphaBlendValue = static_cast<std::uint8_t>(alphaBlendValue - 30);
    return;
  }
  alphaBlendValue = 0;
  Timer1.setInterval(0);
  hide();
}

}  // namespace game
