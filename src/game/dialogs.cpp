#include "game/dialogs.h"

#include "core/cp1257.h"
#include "core/game_config.h"
#include "core/plain_letters.h"

namespace game {

GameDialog::GameDialog(Game& game, const std::string& name, int w, int h, const std::string& title)
    : ui::Form(game.app, name),
      g(game),
      Shape1(addShape(*this, "Shape1", 0, 0, w, h)),
      Shape2(addShape(*this, "Shape2", 0, 0, w, 17)),
      Label1(addLabel(*this, "Label1", title, 0, 1, ui::clSilver)) {
  width = Shape1.width;
  height = Shape1.height;
  // A lighter rim, so that a dialog stands out from the main window it lies on.
  Shape1.pen = ui::rgb(96, 128, 160);
  stayOnTop = true;
  caption = "ProtoVartija";
  // The main window is made first; every other window opens over it.
  if (g.mainWindow) centredOverAtFirstShowing = &g.mainForm();
  Shape1.brush = g.TableColour();
  Shape2.brush = g.TableColour();
  onShow = [this] { paintFrame(); };
}

void GameDialog::paintFrame() {
  Shape1.brush = g.TableColour();
  Shape2.brush = g.TableColour();
}

// ---- YesNoDialog ----------------------------------------------------------------------------------

std::string YesNoDialog::StandingText() { return "Klaida. Prasome perinstaliuoti ProtoVartija!"; }

YesNoDialog::YesNoDialog(Game& game)
    : GameDialog(game, "Diala", 297, 113, " [?] ProtoVartija"),
      Label2(addBoxLabel(*this, "Label2", StandingText(), 8, 28, 281, 53, ui::clSilver)),
      yes(addButton(*this, "Shape5", "Label4", "Taip", 80, 84, 57, 17)),
      no(addButton(*this, "Shape3", "Label3", "Ne", 168, 84, 57, 17)),
      Label4(yes.label),
      Label3(no.label) {
  onShow = [this] {
    paintFrame();
    yes.shape.brush = g.ButtonColour();
    no.shape.brush = g.ButtonColour();
  };
  Label4.onClick = [this] {
    answer_ = true;
    hide();
  };
  defaultButtons = {&Label4};
  Label3.onClick = [this] {
    answer_ = false;
    hide();
  };
  // Leaving the question by Escape or the close command declines, as "Ne" does; otherwise the
  // answer to an earlier question would stand for this one.
  cancelButtons = {&Label3};
  onCloseQuery = [this] {
    answer_ = false;
    return true;
  };
}

bool YesNoDialog::AskYesNo(const std::string& text) {
  Label2.setCaption(text);
  answer_ = false;
  showModal();
  Label2.setCaption(StandingText());
  return answer_;
}

// ---- NoticeDialog --------------------------------------------------------------------------------

std::string NoticeDialog::StandingText() {
  return core::cp("Atsakėte neteisngai, todėl prarandate Klausimo Praleidimo pagalbą.");
}
std::string NoticeDialog::StandingButton() { return core::cp("Tęsti"); }

NoticeDialog::NoticeDialog(Game& game)
    : GameDialog(game, "PROMTAS", 297, 97, " [?] ProtoVartija"),
      Label2(addBoxLabel(*this, "Label2", StandingText(), 8, 28, 281, 33, ui::clSilver)),
      button(addButton(*this, "Shape5", "Label4", StandingButton(), 112, 68, 89, 17)),
      Label4(button.label) {
  onShow = [this] {
    paintFrame();
    button.shape.brush = g.ButtonColour();
  };
  Label4.onClick = [this] { hide(); };
  onKeyPress = [this](char& ch) {
    if (ch == ui::keys::kEnter) hide();
  };
  for (ui::Control* c : std::initializer_list<ui::Control*>{&Shape1, &Shape2, &Label2}) dragBy(*c);
}

void NoticeDialog::showWith(const std::string& text, const std::string& buttonCaption) {
  Label2.setCaption(g.cfg.LettersOn == 0 ? core::ToPlainLetters(text) : text);
  Label4.setCaption(g.cfg.LettersOn == 0 ? core::ToPlainLetters(buttonCaption) : buttonCaption);
  showModal();
}

void NoticeDialog::restoreStandingTexts() {
  Label2.setCaption(g.cfg.LettersOn == 0 ? core::ToPlainLetters(StandingText()) : StandingText());
  Label4.setCaption(g.cfg.LettersOn == 0 ? core::ToPlainLetters(StandingButton()) : StandingButton());
}

// ---- QuestionsExhaustedNotice ----------------------------------------------------------------------------------

QuestionsExhaustedNotice::QuestionsExhaustedNotice(Game& game)
    : GameDialog(game, "Form9", 321, 138, " [?] ProtoVartija"),
      Label2(addBoxLabel(*this, "Label2",
                         core::cp("Jau išnaudoti visi šio lygio klausimai, todėl bus naudojami tie patys "
                                  "klausimai, kurie jau buvo užduoti anksčiau. Sekančioje ProtoVartijos "
                                  "versijoje bus žymiai daugiau klausimų. Ieškokite svetainėje: "),
                         8, 28, 305, 53, ui::clSilver)),
      Label3(addLabel(*this, "Label3", game.addresses.GameSiteAddress, 64, 68, ui::clSilver)),
      button(addButton(*this, "Shape5", "Label4", core::cp("Tęsti"), 112, 110, 89, 17)),
      Label4(button.label),
      nbox1(add<ui::CheckBox>("nbox1")) {
  nbox1.setBounds(8, 88, 209, 17);
  nbox1.caption = core::cp("Daugiau nerodyk šios žinutes");
  nbox1.font.colour = ui::clSilver;
  Label3.cursor = ui::Cursor::Hand;
  Label3.onClick = [this] { g.openWebSite(); };
  onShow = [this] {
    paintFrame();
    button.shape.brush = g.ButtonColour();
    nbox1.background = g.TableColour();
  };
  Label4.onClick = [this] { TestiClick(); };
  defaultButtons = {&Label4};
  for (ui::Control* c : std::initializer_list<ui::Control*>{&Shape1, &Shape2, &Label1, &Label2}) dragBy(*c);
}

void QuestionsExhaustedNotice::TestiClick() {
  core::RewriteGameConfig(g.path("\\game.cfg"), {"rodyti_lnt"},
                          {nbox1.checked ? "rodyti_lnt=1" : "rodyti_lnt=0"});
  if (nbox1.checked) g.round.exhaustedNoticeDeclined();
  hide();
}

void NoticeDialog::applyPlainLetters() {
  plainLetters(Label2);
  plainLetters(Label4);
}

void QuestionsExhaustedNotice::applyPlainLetters() {
  plainLetters(Label2);
  plainLetters(nbox1);
}

}  // namespace game
