// The credits window: its controls and colours, links, dragging, and the looping animation.
#include "core/cp1257.h"
#include "fixture.h"
#include "game/credits_window.h"

namespace gametest {
namespace {

class CreditsTest : public GameTest {
 protected:
  game::CreditsWindow& c() { return *game->credits; }
  void addClip() {
    fs::create_directories(dir / "avi");
    fs::copy_file(fs::path(PV_BUILD_DIR) / "game" / "avi" / "apie.avi", dir / "avi" / "apie.avi");
  }
  // "Apie" on the menu; `whileShown` runs while the window is up, then "Gerai" closes it.
  void openCredits(const std::function<void()>& whileShown) {
    bool shown = false;
    modalAnswers.push_back([&](ui::Form& form) {
      if (&form != &c()) return false;
      shown = true;
      whileShown();
      app->click(c().Label20);
      return true;
    });
    app->click(f().controls().aboutLabel);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(c().visible());
  }
  void screenshot(const std::string& name) {
    const fs::path out = fs::path(PV_BUILD_DIR) / "screenshots";
    fs::create_directories(out);
    ASSERT_TRUE(c().saveScreenshot((out / (name + ".bmp")).string()));
  }
  // The animation's picture as it is on screen.
  std::vector<std::uint32_t> picture() {
    const core::Bitmap shot = c().snapshot();
    std::vector<std::uint32_t> px;
    const ui::Animate& a = c().Animate1;
    for (int y = a.top; y < a.top + a.height; ++y)
      for (int x = a.left; x < a.left + a.width; ++x) px.push_back(shot.at(x, y));
    return px;
  }
};

// The looping clip repaints its own rectangle at its own rate, and nothing else of the screen.
TEST_F(CreditsTest, TheClipRepaintsOnlyItself) {
  makeFolder({});
  addClip();
  ASSERT_TRUE(startGame());
  openCredits([&] {
    const ui::Animate& a = c().Animate1;
    ASSERT_TRUE(a.active());
    app->advance(0);
    app->resetPaintStats();
    app->advance(2000);
    const auto& stats = app->paintStats();
    EXPECT_EQ(stats.wholeWindows, 0u);
    EXPECT_GT(stats.rectangles, 0u);
    EXPECT_LE(stats.rectangles, static_cast<std::uint64_t>(2000 / a.interval()));
    EXPECT_EQ(stats.pixels, stats.rectangles * static_cast<std::uint64_t>(a.width * a.height));
  });
}

// A clip that cannot be played is told to the player once a run, in Lithuanian, and the
// window shows without it.
TEST_F(CreditsTest, ADamagedClipIsToldOnceAndLeftOut) {
  makeFolder({});
  writeFile(dir / "avi" / "apie.avi", "RIFF....AVI tai ne animacija");
  ASSERT_TRUE(startGame());
  for (int round = 0; round < 2; ++round) {
    openCredits([&] {
      app->processPending();
      EXPECT_FALSE(c().Animate1.visible);
    });
  }
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].find(core::cp("Nepavyko parodyti animacijos ") + (dir / "avi" / "apie.avi").string()), 0u)
      << core::toUtf8(messages[0]);
  EXPECT_NE(messages[0].find(core::cp("failas nepilnas")), std::string::npos) << core::toUtf8(messages[0]);
}

TEST_F(CreditsTest, WithoutTheClipEverythingElseIsInPlace) {
  makeFolder({});
  ASSERT_TRUE(startGame());
  openCredits([&] {
    game::CreditsWindow& w = c();
    EXPECT_FALSE(w.Animate1.visible);
    EXPECT_FALSE(w.Animate1.active());
    EXPECT_EQ(w.width, 372);
    EXPECT_EQ(w.height, 265);
    EXPECT_TRUE(w.stayOnTop);
    // Centred over the main window, integer halves.
    EXPECT_EQ(w.left, f().left + f().width / 2 - 372 / 2);
    EXPECT_EQ(w.top, f().top + f().height / 2 - 265 / 2);

    struct Place {
      const char* name;
      int l, t, w, h;
    };
    for (const Place& p : std::vector<Place>{{"Shape1", 0, 0, 372, 265},
                                             {"Shape2", 0, 0, 372, 17},
                                             {"Shape3", 0, 16, 372, 105},
                                             {"Shape4", 0, 120, 372, 97},
                                             {"Label6", 8, 126, 337, 51},
                                             {"Shape6", 27, 184, 310, 17},
                                             {"Shape5", 259, 232, 97, 17}}) {
      ui::Control* ctl = w.find(p.name);
      ASSERT_NE(ctl, nullptr) << p.name;
      EXPECT_EQ(std::vector<int>({ctl->left, ctl->top, ctl->width, ctl->height}),
                std::vector<int>({p.l, p.t, p.w, p.h}))
          << p.name;
    }
    struct Text {
      const char* name;
      int l, t;
      std::string caption;
      ui::Colour colour;
      int height;
    };
    const std::string site = game->addresses.GameSiteAddress, mail = game->addresses.AuthorMailAddress;
    const ui::Colour grey = ui::rgb(178, 178, 178), button = ui::rgb(187, 187, 187);
    for (const Text& t : std::vector<Text>{
             {"Label1", 0, 1, " [?] ProtoVartija v.2.04", grey, 11},
             {"Label3", 8, 24, core::cp("Žaidimą kūrė:"), grey, 11},
             {"Label4", 57, 40, core::cp("ProtoVartijos komanda, ") + mail, ui::rgb(206, 206, 206), 12},
             {"Label5", 56, 56, "(Programavimas, dizainas, klausimai)", grey, 11},
             {"Label18", 55, 74, core::cp("Oficiali žaidimo svetainė:"), grey, 11},
             {"Label19", 179, 74, site, ui::rgb(235, 235, 235), 12},
             {"Label21", 55, 94, core::cp("Jei žaidime radote klaidų, rašykite:"), grey, 11},
             {"Label22", 227, 94, mail, ui::rgb(206, 206, 206), 12},
             {"Label2", 27, 186, core::cp("Rodyti žmonių sąrašą, kurie prisidėjo prie žaidimo kūrimo"), button, 11},
             {"Label20", 259, 234, "Gerai", button, 11}}) {
      auto* lab = dynamic_cast<ui::Label*>(w.find(t.name));
      ASSERT_NE(lab, nullptr) << t.name;
      EXPECT_EQ(lab->left, t.l) << t.name;
      EXPECT_EQ(lab->top, t.t) << t.name;
      EXPECT_EQ(lab->caption, t.caption) << t.name;
      EXPECT_EQ(lab->font.colour, t.colour) << t.name;
      EXPECT_EQ(lab->font.height, t.height) << t.name;
      EXPECT_TRUE(lab->transparent) << t.name;
    }
    // The menu names the same makers.
    EXPECT_EQ(f().controls().madeByLabel.caption, core::cp("Sukūrė ProtoVartijos komanda"));
    EXPECT_GE(w.Label4.width, 228);
    EXPECT_GE(w.Label19.width, 142);
    EXPECT_GE(w.Label22.width, 84);
    EXPECT_TRUE(w.Label6.wordWrap);
    EXPECT_EQ(w.Label6.caption.find(core::cp("Dėkoju žmonėms")), 0u);
    for (ui::Label* link : {&w.Label4, &w.Label19, &w.Label22, &w.Label2, &w.Label20})
      EXPECT_EQ(link->cursor, ui::Cursor::Hand) << link->name();
    // The default skin's colours.
    for (const char* s : {"Shape1", "Shape2", "Shape3", "Shape4"})
      EXPECT_EQ(dynamic_cast<ui::Shape*>(w.find(s))->brush, ui::rgb(11, 50, 75)) << s;
    for (const char* s : {"Shape5", "Shape6"})
      EXPECT_EQ(dynamic_cast<ui::Shape*>(w.find(s))->brush, ui::rgb(13, 58, 89)) << s;
  });
  EXPECT_TRUE(messages.empty());
}

TEST_F(CreditsTest, LinksOpenTheMailTheSiteAndTheThanksPage) {
  makeFolder({});
  ASSERT_TRUE(startGame());
  openCredits([&] {
    for (ui::Label* l : {&c().Label4, &c().Label22, &c().Label19, &c().Label2}) app->click(*l);
    EXPECT_TRUE(c().visible());
  });
  const std::string site = game->addresses.GameSiteAddress, mail = game->addresses.AuthorMailAddress;
  EXPECT_EQ(opened, (std::vector<std::string>{"mailto: " + mail + "?subject=ProtoVartija",
                                              "mailto: " + mail + "?subject=ProtoVartija", site,
                                              site + "/padeka.html"}));
}

TEST_F(CreditsTest, DraggedByItsBodyTitleAndPanelsOnly) {
  makeFolder({});
  addClip();
  ASSERT_TRUE(startGame());
  c().show();
  struct Press {
    int x, y;
    bool drags;
  };
  // Title strip, upper panel, lower panel, body below the panels; the picture's place, a label.
  for (const Press& p : std::vector<Press>{
           {300, 5, true}, {340, 30, true}, {360, 150, true}, {20, 250, true}, {20, 60, false}, {30, 28, false}}) {
    const int l = c().left, t = c().top;
    app->mouseDownAt(c(), p.x, p.y);
    app->mouseMoveAt(c(), p.x + 7, p.y + 3);
    app->mouseUpAt(c(), p.x + 7, p.y + 3);
    EXPECT_EQ(c().left - l, p.drags ? 7 : 0) << p.x << "," << p.y;
    EXPECT_EQ(c().top - t, p.drags ? 3 : 0) << p.x << "," << p.y;
  }
}

TEST_F(CreditsTest, TheClipPlaysInALoopAndRestartsAtEveryShowing) {
  makeFolder({});
  addClip();
  ASSERT_TRUE(startGame());
  std::vector<std::uint32_t> first, later;
  openCredits([&] {
    ui::Animate& a = c().Animate1;
    ASSERT_TRUE(a.visible);
    ASSERT_TRUE(a.active());
    EXPECT_GE(a.frameCount(), 39);
    EXPECT_EQ(a.width, 40);  // the clip's frames and the one-pixel margin
    EXPECT_EQ(a.height, 45);
    EXPECT_EQ(a.currentFrame(), 1);
    first = picture();
    screenshot("credits_frame1");
    app->advance(static_cast<std::uint64_t>(a.interval()) * 4);
    EXPECT_EQ(a.currentFrame(), 5);
    later = picture();
    screenshot("credits_frame5");
    EXPECT_NE(first, later);
    // Frame 39 is followed by frame 1 again.
    app->advance(static_cast<std::uint64_t>(a.interval()) * (39 - 5));
    EXPECT_EQ(a.currentFrame(), 39);
    app->advance(static_cast<std::uint64_t>(a.interval()));
    EXPECT_EQ(a.currentFrame(), 1);
    EXPECT_EQ(picture(), first);
    app->advance(static_cast<std::uint64_t>(a.interval()) * 7);
  });
  EXPECT_FALSE(c().Animate1.active()) << "closing stops the clip";
  const int stoppedAt = c().Animate1.currentFrame();
  EXPECT_EQ(stoppedAt, 8);
  app->advance(1000);
  EXPECT_EQ(c().Animate1.currentFrame(), stoppedAt);

  openCredits([&] {
    EXPECT_TRUE(c().Animate1.active());
    EXPECT_EQ(c().Animate1.currentFrame(), 1);
    EXPECT_EQ(picture(), first);
  });
}

TEST_F(CreditsTest, AnUnplayableClipHidesOnlyThePicture) {
  makeFolder({});
  ASSERT_TRUE(startGame());
  fs::create_directories(dir / "avi");
  writeFile(dir / "avi" / "apie.avi", "RIFF\x10\0\0\0AVI LIST");
  openCredits([&] {
    EXPECT_FALSE(c().Animate1.visible);
    EXPECT_FALSE(c().Animate1.active());
    EXPECT_TRUE(c().Label4.visible);
  });
  // Replaced by a good clip: the next showing plays it.
  fs::remove(dir / "avi" / "apie.avi");
  addClip();
  openCredits([&] { EXPECT_TRUE(c().Animate1.active()); });
  EXPECT_TRUE(messages.empty());
}

TEST_F(CreditsTest, ASkinsColoursRepaintPanelsAndButtonsAtTheNextShowing) {
  makeFolder({});
  ASSERT_TRUE(startGame());
  openCredits([] {});
  game->colours.tableRed = 100;
  game->colours.buttonBlue = 200;
  openCredits([&] {
    const core::Bitmap shot = c().snapshot();
    EXPECT_EQ(shot.at(2, 250), 0x64324Bu);  // body
    EXPECT_EQ(shot.at(360, 30), 0x64324Bu);   // upper panel
    EXPECT_EQ(shot.at(360, 150), 0x64324Bu);  // lower panel
    EXPECT_EQ(shot.at(30, 185), 0x0D3AC8u);   // thanks button
    EXPECT_EQ(shot.at(260, 233), 0x0D3AC8u);  // "Gerai"
  });
}

}  // namespace
}  // namespace gametest
