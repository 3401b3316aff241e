#include "game/result_window.h"

#include "core/best_results.h"
#include "core/cp1257.h"
#include "core/files.h"
#include "core/line_list.h"
#include "core/save_record.h"
#include "core/token.h"
#include "game/best_results_window.h"
#include "game/main_window.h"

namespace game {

namespace {
constexpr ui::Colour kRuleGrey = ui::rgb(181, 181, 181);
}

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
    if (c == 13) {
      ch = 0;
      zGeraiClick();
    }
  };
  gerai.label.onClick = [this] { zGeraiClick(); };
  atsaukti.label.onClick = [this] { hide(); };
  for (ui::Control* c : std::initializer_list<ui::Control*>{&Shape1, &Shape2, &Label1, &gerasRez, &Label2})
    dragBy(*c);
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
  CheckBox1.checked = !g.st.ContinuedGame && g.st.TotalScore > 321;
}

void ResultEntryWindow::CheckBox1Click() {
  if (g.st.ContinuedGame || g.st.TotalScore <= 321) {
    CheckBox1.checked = false;
    Label3.font.colour = ui::clWhite;
  }
}

std::string ResultEntryWindow::entryLine() const {
  return core::BuildEntryLine(g.st.Cycle, g.st.RoundPoints, zaidejas.text);
}

void ResultEntryWindow::zGeraiClick() {
  const std::string line = entryLine();
  const std::string resultPage = core::ResultPageAddress(g.addresses.ResultsServer, core::InternetToken(line));
  if (gerasRez.visible) {
    const std::string file = g.path("\\user\\pl.us");
    core::LineList lines;
    // A failure shows the error box; the window stays open.
    lines.loadFromFile(file, core::kBestTableRoom, core::kBestLineRoom);
    if (g.st.LowestEntryIndex < 0 || g.st.LowestEntryIndex >= lines.count())
      throw core::FileError(core::cp("Pasikeitė geriausių rezultatų failas: ") + core::pathForMessage(file), file);
    lines.set(g.st.LowestEntryIndex, line);
    lines.saveToFile(file);
    if (CheckBox1.checked) g.open(resultPage);
    g.bestResults->ShowBestResults();
  } else {
    g.open(resultPage);
  }
  hide();
}

}  // namespace game
