// The toolkit's own message box: its place, its two looks, its keys and its size.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/cp1257.h"
#include "ui/ui.h"
#include "ui_fixture.h"

namespace {

using uitest::UiTest;
using Kind = ui::MessageBoxWindow::Kind;

class MessageBoxTest : public UiTest {
 protected:
  // Runs a box; `answer` sees it while it is up and must close it.
  void runBox(const std::string& text, Kind kind, std::function<void(ui::MessageBoxWindow&)> answer) {
    bool seen = false;
    app->onModalShown = [&](ui::Form& f) {
      auto* box = dynamic_cast<ui::MessageBoxWindow*>(&f);
      ASSERT_NE(box, nullptr);
      seen = true;
      answer(*box);
    };
    ui::MessageBoxWindow::run(*app, text, kind);
    EXPECT_TRUE(seen);
    app->onModalShown = nullptr;
  }
  void screenshot(const ui::Form& f, const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(PV_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    f.saveScreenshot((dir / (name + ".bmp")).string());
  }
};

const std::string kText = core::cp("Nerastas failas „ąčęėįšųūž“. Prašome įdiegti ProtoVartiją iš naujo.");

TEST_F(MessageBoxTest, PlainAndErrorLooksStandCentredOverTheMainWindow) {
  ui::Form& main = makeForm("Main", 640, 480);
  main.setPosition(37, 251);
  main.show();
  app->mainWindow = &main;
  app->title = "ProtoVartija";
  app->messageBoxLook = [] {
    ui::App::MessageBoxLook look;
    look.body = ui::rgb(20, 40, 60);
    look.button = ui::rgb(30, 60, 90);
    return look;
  };
  for (Kind kind : {Kind::Information, Kind::Error}) {
    const bool error = kind == Kind::Error;
    runBox(kText, kind, [&](ui::MessageBoxWindow& box) {
      EXPECT_EQ(box.left, main.left + main.width / 2 - box.width / 2);
      EXPECT_EQ(box.top, main.top + main.height / 2 - box.height / 2);
      EXPECT_TRUE(box.stayOnTop);
      EXPECT_EQ(box.message.caption, kText);
      EXPECT_EQ(box.button.caption, "Gerai");
      EXPECT_EQ(box.markText.caption, error ? "!" : "i");
      EXPECT_EQ(box.title.caption, error ? " [!] ProtoVartija" : " [?] ProtoVartija");
      EXPECT_EQ(box.body.brush, ui::rgb(20, 40, 60));
      EXPECT_EQ(box.buttonShape.brush, ui::rgb(30, 60, 90));
      const ui::Colour strip = box.titleStrip.brush;
      if (error) {
        EXPECT_EQ(strip, ui::App::MessageBoxLook{}.error);
        EXPECT_EQ(box.mark.brush, ui::App::MessageBoxLook{}.error);
      } else {
        EXPECT_EQ(strip, ui::rgb(20, 40, 60));
      }
      // The text and the button lie inside the box, below the title strip.
      EXPECT_GE(box.message.top, 17);
      EXPECT_LE(box.message.left + box.message.width, box.width);
      EXPECT_LE(box.buttonShape.top + box.buttonShape.height, box.height);
      EXPECT_GT(box.buttonShape.top, box.message.top + box.message.height - 1);
      // What is painted is what the window shows.
      const core::Bitmap shot = box.snapshot();
      EXPECT_EQ(shot.at(box.width / 2 + 40, 8), std::uint32_t(strip.r) << 16 | std::uint32_t(strip.g) << 8 | strip.b);
      screenshot(box, error ? "message_box_error" : "message_box_plain");
      app->click(box.button);
      EXPECT_FALSE(box.visible());
    });
  }
}

TEST_F(MessageBoxTest, EnterAndEscapeCloseItOtherKeysDoNot) {
  for (int key : {13, 27}) {
    runBox("Tekstas", Kind::Error, [&](ui::MessageBoxWindow& box) {
      app->typeChar(box, 'g');
      app->keyDown(box, 32);
      EXPECT_TRUE(box.visible());
      app->keyDown(box, key);
      EXPECT_FALSE(box.visible()) << key;
    });
  }
}

// Before the main window exists (the fonts are checked first) the box stands centred on the
// screen; a long path widens it rather than running out of it.
TEST_F(MessageBoxTest, WithoutAMainWindowCentredOnTheScreenAndWideEnoughForAPath) {
  const std::string path = "/home/zaidejas/" + std::string(60, 'a') + "/fonts/MS Sans Serif.fon";
  runBox(core::cp("failas \"") + path + core::cp("\" nerastas"), Kind::Information, [&](ui::MessageBoxWindow& box) {
    EXPECT_EQ(box.left, (app->screenWidth() - box.width) / 2);
    EXPECT_EQ(box.top, (app->screenHeight() - box.height) / 2);
    EXPECT_GT(box.message.width, 300);
    EXPECT_LE(box.width, app->screenWidth());
    app->keyDown(box, 13);
  });
}

}  // namespace
