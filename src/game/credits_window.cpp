#include "game/credits_window.h"

#include <algorithm>

#include "core/cp1257.h"
#include "core/files.h"

namespace game {

namespace {

constexpr ui::Colour kMakerText = ui::rgb(206, 206, 206);
constexpr ui::Colour kSiteText = ui::rgb(235, 235, 235);

// A link in its design box, widened when an address needs more room than the design gave it,
// so that a longer address is never cut off.
ui::Label& addLink(ui::Form& f, const std::string& name, const std::string& caption, int l, int t, int w, int h,
                   ui::Colour colour) {
  ui::Label& lab = addLabel(f, name, caption, l, t, colour, 12);
  lab.adjustSize();
  lab.autoSize = false;
  lab.width = std::max(lab.width, w);
  lab.height = h;
  lab.cursor = ui::Cursor::Hand;
  return lab;
}

}  // namespace

CreditsWindow::CreditsWindow(Game& game)
    : GameDialog(game, "Form12", 372, 265, " [?] ProtoVartija v.2.04"),
      Shape3(addShape(*this, "Shape3", 0, 16, 372, 105)),
      Label3(addLabel(*this, "Label3", core::cp("Žaidimą kūrė:"), 8, 24)),
      Animate1(add<ui::Animate>("Animate1")),
      Label4(addLink(*this, "Label4", core::cp("ProtoVartijos komanda, ") + game.addresses.AuthorMailAddress, 57, 40,
                     228, 19, kMakerText)),
      Label5(addLabel(*this, "Label5", "(Programavimas, dizainas, klausimai)", 56, 56)),
      Label18(addLabel(*this, "Label18", core::cp("Oficiali žaidimo svetainė:"), 55, 74)),
      Label19(addLink(*this, "Label19", game.addresses.GameSiteAddress, 179, 74, 142, 19, kSiteText)),
      Label21(addLabel(*this, "Label21", core::cp("Jei žaidime radote klaidų, rašykite:"), 55, 94)),
      Label22(addLink(*this, "Label22", game.addresses.AuthorMailAddress, 227, 94, 84, 19, kMakerText)),
      Shape4(addShape(*this, "Shape4", 0, 120, 372, 97)),
      Label6(addBoxLabel(*this, "Label6",
                         core::cp("Dėkoju žmonėms atsiuntusiems papildomų klausimų, tikrinusiems ir taisiusiems "
                                  "žaidimo klaidas. Kadangi šių žmonių sąrašas pakankamai ilgas ir jau nebetilps "
                                  "šioje lentelėje, sąrašas perkeltas į žaidimo svetainę."),
                         8, 126, 337, 51)),
      thanks(addButton(*this, "Shape6", "Label2", core::cp("Rodyti žmonių sąrašą, kurie prisidėjo prie žaidimo kūrimo"),
                       27, 184, 310, 17)),
      ok(addButton(*this, "Shape5", "Label20", "Gerai", 259, 232, 97, 17)),
      Label2(thanks.label),
      Label20(ok.label) {
  Label1.font.colour = kGreyText;
  Animate1.setBounds(8, 40, 40, 45);
  Animate1.borderWidth = 1;

  onShow = [this] { FormShow(); };
  // However the window goes away, the animation stops with it.
  onHide = [this] { Animate1.stop(); };
  Label4.onClick = [this] { g.openAuthorMail(); };
  Label22.onClick = [this] { g.openAuthorMail(); };
  Label19.onClick = [this] { g.open(g.addresses.GameSiteAddress); };
  Label2.onClick = [this] { g.open(g.addresses.GameSiteAddress + "/padeka.html"); };
  Label20.onClick = [this] { hide(); };
  cancelButtons = {&Label20};
  defaultButtons = {&Label20};
  for (ui::Control* c : std::initializer_list<ui::Control*>{&Shape1, &Shape2, &Shape3, &Shape4}) dragBy(*c);
}

std::string CreditsWindow::AnimationPath() const { return g.path("\\avi\\apie.avi"); }

void CreditsWindow::FormShow() {
  paintFrame();
  Shape3.brush = g.TableColour();
  Shape4.brush = g.TableColour();
  thanks.shape.brush = g.ButtonColour();
  ok.shape.brush = g.ButtonColour();

  // Read afresh at every showing, so a clip replaced in the game folder is the one shown; a
  // clip that cannot be played leaves the picture out rather than the window.
  const std::string clip = AnimationPath();
  if (core::fileExists(clip) && Animate1.open(clip) && Animate1.play(1, 39, true)) {
    Animate1.show();
    return;
  }
  // The player is told once a run; the window then shows without the picture.
  if (!Animate1.openError().empty() && !clipErrorTold_) {
    clipErrorTold_ = true;
    g.app.post([this, text = core::cp("Nepavyko parodyti animacijos ") + core::pathForMessage(clip) + " (" +
                             Animate1.openError() + ")."] { g.message(text); });
  }
  Animate1.close();
  Animate1.hide();
}

void CreditsWindow::applyPlainLetters() {
  for (ui::Label* l : {&Label2, &Label3, &Label4, &Label5, &Label6, &Label18, &Label19, &Label20, &Label21, &Label22})
    plainLetters(*l);
}

}  // namespace game
