#include "game/exit_dialog.h"

#include "core/cp1257.h"
#include "core/game_fonts.h"
#include "platform/platform.h"

namespace game {

namespace {
constexpr ui::Colour kQuestionText = ui::rgb(221, 221, 221);
}

ExitDialog::ExitDialog(Game& game)
    : GameDialog(game, "iseit", 377, 209, " [?] ProtoVartija"),
      Memo1(add<ui::Memo>("Memo1")),
      Label2(addLabel(*this, "Label2", game.addresses.GameSiteAddress, 216, 118, ui::rgb(196, 196, 196))),
      Shape3(addShape(*this, "Shape3", 0, 136, 377, 73)),
      Label3(addLabel(*this, "Label3", core::cp("Ar tikrai norite išeiti?"), 8, 152, kQuestionText)),
      yes(addButton(*this, "Shape5", "Label4", "Taip", 8, 176, 81, 17)),
      no(addButton(*this, "Shape4", "Label5", "Ne", 112, 176, 81, 17)),
      save(addButton(*this, "Shape6", "Label6", core::cp("Išsaugoti žaidimą"), 232, 176, 129, 17)),
      Label4(yes.label),
      Label5(no.label),
      Label6(save.label) {
  Label1.font.colour = kGreyText;
  Memo1.setBounds(8, 24, 361, 95);
  Memo1.font.colour = kGreyText;
  Memo1.lines = {core::cp("Jūs žaidžiate ProtoVartija 2.04 versiją."),
                 core::cp(" Sekančioms žaidimo versijoms numatyta sukurti:"),
                 core::cp("  - Daugiau klausimų"),
                 core::cp("  - Daugiau aplinkų"),
                 core::cp("Daugiau aplinkų (skins) ieškokite žaidimo svetainėje."),
                 core::cp("ProtoVartijos atnaujinimų ieškokite svetainėje:")};
  Label2.cursor = ui::Cursor::Hand;
  Label2.onClick = [this] { g.openWebSite(); };
  onShow = [this] {
    paintFrame();
    Shape3.brush = g.TableColour();
    Memo1.background = g.TableColour();
    for (Button* b : {&yes, &no, &save}) b->shape.brush = g.ButtonColour();
    if (!placed_) {
      centreOver(g.mainForm());
      placed_ = true;
    }
  };
  onActivate = [this] { save.show(g.round.view().saveShown); };
  Label4.onClick = [this] { TaipClick(); };
  Label5.onClick = [this] { hide(); };
  cancelButtons = {&Label5};
  defaultButtons = {&Label4};
  Label6.onClick = [this] { g.openSavedGames(true); };
  onKeyUp = [this](int vk) { FormKeyUp(vk); };
  onKeyPress = [this](char& ch) { FormKeyPress(ch); };
  for (ui::Control* c : std::initializer_list<ui::Control*>{&Shape1, &Shape2, &Shape3}) dragBy(*c);
}

void ExitDialog::TaipClick() {
  g.programEnds();
  for (const std::string& font : core::kGameFonts) platform::removeFont(g.path(font));
  throw ui::ProgramEnd{0};
}

void ExitDialog::FormKeyUp(int vk) {
  const int key = vk & 0xFF;
  const auto& k = g.cfg.KeyCodes;
  if (k[3] != 0 && key == k[3]) throw ui::ProgramEnd{0};
  if (k[4] != 0 && key == k[4]) hide();
}

void ExitDialog::FormKeyPress(char ch) {
  if (ch == 't') throw ui::ProgramEnd{0};
  if (ch == 'n') hide();
}

void ExitDialog::applyPlainLetters() {
  plainLetters(Label3);
  plainLetters(Label6);
  for (std::string& line : Memo1.lines) plainLetters(line);
}

}  // namespace game
