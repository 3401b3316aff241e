#include "game/result_window.h"

#include "core/best_results.h"
#include "core/cp1257.h"
#include "core/files.h"
#include "core/line_list.h"
#include "core/save_record.h"
#include "core/token.h"

namespace game {

namespace {
constexpr ui::Colour kRuleGrey = ui::rgb(181, 181, 181);
}  // namespace

ResultEntryWindow::ResultEntryWindow(Game& game)
    : GameDialog(game, "rezultatas", 281, 153, " [?] Rezultatas"),
      gerasRez(addLabel(*this, "gerasRez", core::cp("Jūsų rezultatas patenka į geriausių rezultatų sąrašą!"), 11, 25,
                        ui::clSilver)),
      Label2(addLabel(*this, "Label2", core::cp("Įrašykite savo varda:"), 11, 41, ui::clSilver)),
      zaidejas(add<ui::Edit>("zaidejas")),
      gerai(addButton(*this, "zGerai1", "zGerai", "Gerai", 185, 67, 72, 19)),
      atsaukti(addButton(*this, "zAtsaukti1", "zAtsaukti", core::cp("Atšaukti"), 185, 95, 73, 19)),
      CheckBox1(add<ui::CheckBox>("CheckBox1")),
      Label3(addBoxLabel(*this, "Label3", core::cp("Jei taškų daugiau nei 321 ir žaidimas nebuvo tęstas."), 8, 122, 265,
                         23, kRuleGrey)) {
  zaidejas.setBounds(9, 67, 120, 19);
  zaidejas.maxLength = 25;
  zaidejas.text = "Zaidejas1";
  zaidejas.font.colour = ui::clWhite;
  CheckBox1.setBounds(8, 104, 153, 17);
  CheckBox1.caption = core::cp("Lyginti rezultatą internete,");
  CheckBox1.font.colour = ui::clSilver;
  onShow = [this] { FormShow(); };
  onActivate = [this] {
    setFocus(&zaidejas);
    Label3.font.colour = kRuleGrey;
  };
  CheckBox1.onClick = [this] { CheckBox1Click(); };
  zaidejas.onKeyPress = [this](char& ch) {
    const auto c = static_cast<unsigned char>(ch);
    if (!core::PlayerNameCharAllowed(c)) {
      ch = 0;
      return;
    }
    if (c == ui::keys::kEnter) {
      ch = 0;
      zGeraiClick();
    }
  };
  gerai.label.onClick = [this] { zGeraiClick(); };
  atsaukti.label.onClick = [this] { hide(); };
  cancelButtons = {&atsaukti.label};
  defaultButtons = {&gerai.label};
  for (ui::Control* c : std::initializer_list<ui::Control*>{&Shape1, &Shape2, &Label1, &gerasRez, &Label2})
    dragBy(*c);
}

void ResultEntryWindow::setResult(const model::Result& result, int entryIndex) {
  result_ = result;
  entryIndex_ = entryIndex;
}

void ResultEntryWindow::setInternetOnly(bool on) {
  gerasRez.visible = !on;
  CheckBox1.visible = !on;
  Label3.visible = !on;
}

void ResultEntryWindow::FormShow() {
  paintFrame();
  CheckBox1.background = g.TableColour();
  gerai.shape.brush = g.ButtonColour();
  atsaukti.shape.brush = g.ButtonColour();
  zaidejas.background = g.FieldColour();
  CheckBox1.checked = model::MayCompareOnInternet(result_);
}

void ResultEntryWindow::CheckBox1Click() {
  if (!model::MayCompareOnInternet(result_)) {
    CheckBox1.checked = false;
    Label3.font.colour = ui::clWhite;
  }
}

std::string ResultEntryWindow::entryLine() const {
  return core::BuildEntryLine(result_.cycle, result_.roundPoints, zaidejas.text);
}

void ResultEntryWindow::zGeraiClick() {
  const std::string line = entryLine();
  const std::string resultPage = core::ResultPageAddress(g.addresses.ResultsServer, core::InternetToken(line));
  if (gerasRez.visible) {
    const std::string file = g.path("\\user\\pl.us");
    // Only the entry's line changes: the lines past the table and whatever else the table does
    // not read stay as they were. A failure (a file too large to rewrite among them) shows the
    // error box; the window stays open and the file as it was.
    const std::string text = core::readForRewrite(file);
    const auto replaced = entryIndex_ >= 0 && entryIndex_ < core::kBestTableRoom
                              ? core::ReplaceLine(text, entryIndex_, line)
                              : std::nullopt;
    if (!replaced)
      throw core::FileError(core::cp("Pasikeitė geriausių rezultatų failas: ") + core::pathForMessage(file), file);
    core::writeFileAtomic(file, *replaced);
    if (CheckBox1.checked) g.open(resultPage);
    g.showBestResults();
  } else {
    g.open(resultPage);
  }
  hide();
}

void ResultEntryWindow::applyPlainLetters() {
  for (ui::Label* l : {&gerasRez, &Label2, &Label3, &atsaukti.label}) plainLetters(*l);
  plainLetters(CheckBox1);
}

}  // namespace game
