// The game's fonts damaged or missing: each gets its message (in a box that carries the
// program's name) and the toolkit's fallback draws instead; no control of the main window moves
// or changes size with the font that drew it.
#include <tuple>

#include "core/cp1257.h"
#include "fixture.h"
#include "game/exit_dialog.h"

namespace gametest {
namespace {

using Bounds = std::vector<std::tuple<std::string, int, int, int, int>>;

Bounds boundsOf(const ui::Form& form) {
  Bounds b;
  for (const auto& c : form.controls()) {
    c->updateLayout();
    b.emplace_back(c->name(), c->left, c->top, c->width, c->height);
  }
  return b;
}

TEST_F(GameTest, AFontThatCannotBeUsedCountsAsMissingAndMovesNoControl) {
  makeFolder({});
  ASSERT_TRUE(startGame());
  const Bounds good = boundsOf(f());
  std::vector<std::string> titles;
  auto checkFonts = [&] {
    messages.clear();
    titles.clear();
    app->title.clear();
    app->onMessageBox = [&](const std::string& m) {
      messages.push_back(m);
      titles.push_back(app->title);
    };
    game::CheckGameFonts(*app, dir.string());
  };
  checkFonts();
  EXPECT_TRUE(messages.empty());

  const std::string damaged(1u << 20, 'A');  // one byte repeated: no font at all
  for (const char* font : {"tahoma.ttf", "MS Sans Serif.fon"}) {
    SCOPED_TRACE(font);
    game.reset();
    app.reset();
    fs::remove_all(dir);
    fs::create_directories(dir);
    makeFolder({});
    writeFile(dir / "fonts" / font, damaged);
    ASSERT_TRUE(startGame());
    checkFonts();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], core::cp("failas \"fonts\\") + font +
                               core::cp("\" nerastas, todėl ProtoVartija gali veikti prastai.\nPrašome įdiegti "
                                        "ProtoVartija per naujo."));
    EXPECT_EQ(titles, std::vector<std::string>{"ProtoVartija"});
    const Bounds now = boundsOf(f());
    ASSERT_EQ(now.size(), good.size());
    for (std::size_t i = 0; i < now.size(); ++i) EXPECT_EQ(now[i], good[i]);
    // The chrome still leads where it says: " x" asks whether to leave, not for a skin.
    bool asked = false;
    modalAnswers.push_back([&](ui::Form& form) {
      asked = true;
      EXPECT_EQ(&form, game->exitDialog.get());
      form.hide();
      return true;
    });
    app->mouseDownAt(f(), 630, 8);
    app->mouseUpAt(f(), 630, 8);
    EXPECT_TRUE(asked);
  }
}

}  // namespace
}  // namespace gametest
