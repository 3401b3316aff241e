// Windows shown at 2x and 3x: the picture pixel for pixel, input and positions in 1x units.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ui/backend.h"
#include "ui/ui.h"
#include "ui_fixture.h"

namespace {

using uitest::UiTest;
using ui::detail::Access;

TEST(ChooseScale, LargestThatFitsTheUsableAreaLessItsMarginCappedByMeasuredDpi) {
  struct Case {
    const char* name;
    int w, h;
    float dpi;
    int scale;
  };
  const Case cases[] = {
      {"1080p without panels", 1920, 1080, 0.0f, 2},
      {"1080p at 96 dpi under a task bar", 1920, 1040, 96.0f, 2},
      {"1080p laptop at 141 dpi", 1920, 1040, 141.0f, 2},
      {"1024x768", 1024, 768, 0.0f, 1},
      {"1280x1024: 2x is exactly as wide as the screen", 1280, 1024, 0.0f, 1},
      {"1440p at 109 dpi", 2560, 1400, 109.0f, 2},
      {"4K that does not know its dpi", 3840, 2120, 96.0f, 3},
      {"4K without a dpi at all", 3840, 2160, 0.0f, 3},
      {"4K 27-inch at 163 dpi", 3840, 2120, 163.0f, 2},
      {"4K 15-inch at 282 dpi", 3840, 2120, 282.0f, 3},
      {"4K television at 80 dpi", 3840, 2160, 80.0f, 1},
      {"8K stays at the largest scale", 7680, 4320, 0.0f, 3},
      {"2x with exactly the margin left", 1280 + 32, 960 + 32, 0.0f, 2},
      {"one pixel short of it", 1280 + 31, 960 + 32, 0.0f, 1},
      {"a display smaller than the window", 320, 200, 200.0f, 1},
      {"nonsense from the system", -5, 0, -3.0f, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::chooseScale(c.w, c.h, c.dpi, 640, 480), c.scale) << c.name;
  // What the player may ask for: the DPI caps nothing, the screen does.
  EXPECT_EQ(ui::largestFittingScale(3840, 2160, 640, 480), 3);
  EXPECT_EQ(ui::largestFittingScale(1920, 1080, 640, 480), 2);
  EXPECT_EQ(ui::largestFittingScale(1024, 768, 640, 480), 1);
  // A small window alone would fit larger than the main window does.
  EXPECT_EQ(ui::largestFittingScale(1024, 768, 254, 53), 3);
}

class ScaleTest : public UiTest {
 protected:
  // A window with a bit of everything a form paints: shapes, an outline, text, a picture.
  ui::Form& paintedForm() {
    ui::Form& f = makeForm("F", 120, 70);
    f.colour = ui::rgb(10, 20, 30);
    f.transparentColorKey = ui::clKeyGreen;
    auto& s = f.add<ui::Shape>("S");
    s.setBounds(5, 5, 50, 30);
    s.brush = ui::rgb(200, 100, 50);
    s.pen = ui::clWhite;
    auto& l = f.add<ui::Label>("L");
    l.setPos(8, 40);
    l.font.colour = ui::clWhite;
    l.setCaption("Ąžuolas ir ėglė");
    auto bmp = std::make_shared<core::Bitmap>();
    bmp->width = 7;
    bmp->height = 5;
    for (int i = 0; i < 35; ++i) bmp->pixels.push_back(i % 3 == 0 ? 0x00FF00u : 0x102030u * static_cast<unsigned>(i));
    auto& img = f.add<ui::Image>("I");
    img.setPos(100, 2);
    img.setPicture(bmp);
    return f;
  }
};

TEST_F(ScaleTest, PresentedPictureIsTheOneXPictureWithEveryPixelRepeated) {
  ui::Form& f = paintedForm();
  EXPECT_EQ(app->scale(), 1);
  const core::Bitmap small = f.snapshot();
  EXPECT_EQ(f.presentedImage().pixels, small.pixels);
  for (int s : {2, 3}) {
    app->setScale(s);
    ASSERT_EQ(app->scale(), s);
    const core::Bitmap big = f.presentedImage();
    ASSERT_EQ(big.width, 120 * s);
    ASSERT_EQ(big.height, 70 * s);
    int differing = 0;
    for (int y = 0; y < big.height; ++y)
      for (int x = 0; x < big.width; ++x) differing += big.at(x, y) != small.at(x / s, y / s);
    EXPECT_EQ(differing, 0) << "at " << s << "x";
    EXPECT_EQ(f.snapshot().pixels, small.pixels);  // the form still paints at 1x
  }
  app->setScale(0);
  EXPECT_EQ(app->scale(), 1);
  app->setScale(9);
  EXPECT_EQ(app->scale(), ui::kMaxScale);
}

TEST_F(ScaleTest, SeeThroughMaskGivenToTheWindowIsTheOneXMaskEnlarged) {
  ui::Form& f = paintedForm();
  auto surfaceOf = [](core::Bitmap& b) {
    return SDL_CreateRGBSurfaceWithFormatFrom(b.pixels.data(), b.width, b.height, 32, b.width * 4,
                                              SDL_PIXELFORMAT_RGB888);
  };
  core::Bitmap small = f.snapshot();
  SDL_Surface* s1 = surfaceOf(small);
  const std::vector<Uint8> mask1 = Access::keyMask(s1, ui::clKeyGreen);
  SDL_FreeSurface(s1);
  ASSERT_GT(std::count(mask1.begin(), mask1.end(), 1), 0);
  app->setScale(2);
  core::Bitmap big = f.presentedImage();
  SDL_Surface* s2 = surfaceOf(big);
  const std::vector<Uint8> mask2 = Access::keyMask(s2, ui::clKeyGreen);
  SDL_FreeSurface(s2);
  ASSERT_EQ(mask2.size(), mask1.size() * 4);
  for (int y = 0; y < 140; ++y)
    for (int x = 0; x < 240; ++x)
      ASSERT_EQ(mask2[static_cast<std::size_t>(y * 240 + x)], mask1[static_cast<std::size_t>((y / 2) * 120 + x / 2)])
          << x << "," << y;
}

TEST_F(ScaleTest, ChangingTheScaleKeepsEachWindowsCentreAndTheScreenShrinks) {
  ui::Form& f = makeForm("F", 100, 60);
  f.setPosition(300, 200);  // its centre stands at 350, 230 on the screen
  EXPECT_EQ(app->screenWidth(), 1024);
  app->setScale(2);  // 200 x 120 screen pixels round the same centre
  EXPECT_EQ(f.left, 125);
  EXPECT_EQ(f.top, 85);
  EXPECT_EQ(app->screenWidth(), 512);
  EXPECT_EQ(app->screenHeight(), 384);
  f.centreOnScreen();
  EXPECT_EQ(f.left, (512 - 100) / 2);
}

// Real windows on SDL's offscreen video driver: sizes, positions and mouse events in screen
// pixels, as the window system gives them.
class ScaledWindowTest : public ::testing::Test {
 protected:
  ScaledWindowTest() {
    ui::App::Options o;
    o.manualClock = true;
    o.msSansSerifFiles = {uitest::testFontDir() + "/MS Sans Serif.fon"};
    o.tahomaFiles = {uitest::testFontDir() + "/tahoma.ttf"};
    app = std::make_unique<ui::App>(o);
    form = std::make_unique<ui::Form>(*app, "F");
    form->width = 200;
    form->height = 100;
    form->colour = ui::rgb(1, 2, 3);
    auto& a = form->add<ui::Shape>("A");
    a.setBounds(10, 10, 40, 20);
    a.onClick = [this] { log.push_back("A"); };
    a.brush = ui::rgb(90, 0, 0);
    auto& b = form->add<ui::Shape>("B");
    b.setBounds(52, 10, 40, 20);
    b.onClick = [this] { log.push_back("B"); };
    auto& back = form->add<ui::Shape>("Back");
    back.setBounds(0, 50, 200, 50);
    back.onMouseDown = [this](int, int, int) { form->beginMoveDrag(); };
    form->bringToFront(a);
    form->bringToFront(b);
  }
  ~ScaledWindowTest() override {
    form.reset();
    app.reset();
  }
  SDL_Window* window() { return form->native()->window; }
  void button(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = SDL_GetWindowID(window());
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
    app->processPending();
  }
  void motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(window());
    e.motion.state = SDL_BUTTON_LMASK;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
    app->processPending();
  }
  std::unique_ptr<ui::App> app;
  std::unique_ptr<ui::Form> form;
  std::vector<std::string> log;
};

TEST_F(ScaledWindowTest, WindowIsScaledAndClicksAtScreenPixelsLandOnTheSameControl) {
  app->setScale(2);
  form->setPosition(40, 30);
  form->show();
  app->processPending();
  ASSERT_NE(window(), nullptr);
  int w = 0, h = 0, x = 0, y = 0;
  SDL_GetWindowSize(window(), &w, &h);
  SDL_GetWindowPosition(window(), &x, &y);
  EXPECT_EQ(w, 400);
  EXPECT_EQ(h, 200);
  EXPECT_EQ(x, 80);
  EXPECT_EQ(y, 60);
  // What the window surface holds is the presented picture.
  SDL_Surface* ws = SDL_GetWindowSurface(window());
  ASSERT_NE(ws, nullptr);
  ASSERT_EQ(ws->w, 400);
  const core::Bitmap big = form->presentedImage();
  auto pixelAt = [&](int px, int py) {
    Uint8 r, g, b;
    const auto* row = static_cast<const Uint8*>(ws->pixels) + static_cast<std::ptrdiff_t>(py) * ws->pitch;
    SDL_GetRGB(reinterpret_cast<const Uint32*>(row)[px], ws->format, &r, &g, &b);
    return (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b;
  };
  for (auto [px, py] : {std::pair{0, 0}, {20, 20}, {21, 21}, {99, 59}, {100, 59}, {399, 199}})
    EXPECT_EQ(pixelAt(px, py), big.at(px, py)) << px << "," << py;
  EXPECT_EQ(pixelAt(21, 21), 0x5A0000u);

  // A at 10..49 x 10..29 (1x) is 20..99 x 20..59 on the screen; B begins at 104.
  button(SDL_MOUSEBUTTONDOWN, 99, 59);
  button(SDL_MOUSEBUTTONUP, 99, 59);
  button(SDL_MOUSEBUTTONDOWN, 104, 20);
  button(SDL_MOUSEBUTTONUP, 104, 20);
  button(SDL_MOUSEBUTTONDOWN, 102, 40);  // 51, 20 at 1x: the gap between them
  button(SDL_MOUSEBUTTONUP, 102, 40);
  EXPECT_EQ(log, (std::vector<std::string>{"A", "B"}));
}

// A part repaint (a clip's new frame) at 2x fills the region's enlarged blocks and nothing else.
TEST_F(ScaledWindowTest, PartRepaintFillsTheRegionsEnlargedBlocks) {
  app->setScale(2);
  form->show();
  app->processPending();
  SDL_Surface* ws = SDL_GetWindowSurface(window());
  ASSERT_NE(ws, nullptr);
  auto pixelAt = [&](int px, int py) {
    Uint8 r, g, b;
    const auto* row = static_cast<const Uint8*>(ws->pixels) + static_cast<std::ptrdiff_t>(py) * ws->pitch;
    SDL_GetRGB(reinterpret_cast<const Uint32*>(row)[px], ws->format, &r, &g, &b);
    return (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b;
  };
  static_cast<ui::Shape*>(form->find("A"))->brush = ui::rgb(0, 0, 200);
  static_cast<ui::Shape*>(form->find("B"))->brush = ui::rgb(0, 200, 0);
  form->invalidate(10, 10, 40, 20);  // A only
  app->processPending();
  for (auto [px, py] : {std::pair{22, 22}, {60, 40}, {97, 57}})  // inside its outline
    EXPECT_EQ(pixelAt(px, py), 0x0000C8u) << px << "," << py;
  EXPECT_EQ(pixelAt(19, 19), 0x010203u);  // the form's colour just outside
  EXPECT_NE(pixelAt(110, 30), 0x00C800u) << "B was not in the region";
}

TEST_F(ScaledWindowTest, DraggingMovesTheWindowByScreenPixelsInWholeScaledSteps) {
  app->setScale(3);
  form->setPosition(10, 10);
  form->show();
  app->processPending();
  button(SDL_MOUSEBUTTONDOWN, 30, 180);  // on the background, 10, 60 at 1x
  motion(90, 210);                       // 60 and 30 screen pixels on: 20 and 10 at 1x
  button(SDL_MOUSEBUTTONUP, 90, 210);
  EXPECT_EQ(form->left, 30);
  EXPECT_EQ(form->top, 20);
  int x = 0, y = 0;
  SDL_GetWindowPosition(window(), &x, &y);
  EXPECT_EQ(x, 90);
  EXPECT_EQ(y, 60);
  // Back to 1x: the window keeps its centre (90 + 300, 60 + 150 on the screen).
  app->setScale(1);
  EXPECT_EQ(form->left, 390 - 100);
  EXPECT_EQ(form->top, 210 - 50);
  SDL_GetWindowSize(window(), &x, &y);
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 100);
}

}  // namespace
