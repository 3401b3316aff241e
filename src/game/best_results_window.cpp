#include "game/best_results_window.h"

#include <string>

#include "core/cp1257.h"
#include "core/files.h"
#include "core/line_list.h"

namespace game {

namespace {
// As long as the result window lets a player type a name.
constexpr std::size_t kShownNameLength = 25;
}  // namespace

BestResultsWindow::BestResultsWindow(Game& game)
    : GameDialog(game, "best", 249, 281, core::cp(" [?] Geriausi rezultatai")),
      stumt(addBoxLabel(*this, "stumt", ">", 224, 1, 21, 13, ui::clSilver, false)),
      vieta(addBoxLabel(*this, "vieta", "", 8, 24, 25, 201, kGreyText, false)),
      nick(addBoxLabel(*this, "nick", "", 40, 24, 121, 201, kGreyText, false)),
      taskai(addBoxLabel(*this, "taskai", "", 168, 24, 73, 201, kGreyText, false)),
      inet(addButton(*this, "Shape4", "Label3", "Rezultai internete", 8, 256, 113, 17)),
      exit(addButton(*this, "Shape3", "Label2", core::cp("Išeiti"), 144, 256, 97, 17)),
      Label3(inet.label),
      Label2(exit.label) {
  NotInTopQuestion = core::cp(
      "Jūsų rezultatas nepateko į vietinę TOP15 lentelę. Ar norite patikrinti ar rezultatas patenka į "
      "rezultu lentelę internete?");
  stumt.alignment = ui::Align::Right;
  stumt.cursor = ui::Cursor::Hand;
  stumt.onClick = [this] { stumtClick(); };
  Label2.onClick = [this] { hide(); };
  cancelButtons = {&Label2};
  Label3.onClick = [this] { g.openInternetResults(); };
  onShow = [this] {
    paintFrame();
    inet.shape.brush = g.ButtonColour();
    exit.shape.brush = g.ButtonColour();
  };
  for (ui::Control* c : std::initializer_list<ui::Control*>{&Shape2, &Label1, &vieta, &nick, &taskai}) dragBy(*c);
}

bool BestResultsWindow::LoadBestResults() {
  const std::string file = g.path("\\user\\pl.us");
  BestTable.clear();
  core::LineList lines;
  try {
    lines.loadFromFile(file, core::kBestTableRoom, core::kBestLineRoom);
  } catch (const core::FileError&) {
    g.message(core::cp("Nerastas geriausių rezultatų failas: ") + core::pathForMessage(file));
    return false;
  }
  std::string why;
  auto table = core::ParseBestResults(lines, &why);
  if (!table) {
    g.message(core::cp("Pažeistas geriausių rezultatų failas: ") + core::pathForMessage(file) + "\n" + why);
    return false;
  }
  BestTable = std::move(*table);
  return true;
}

void BestResultsWindow::CheckBestResult() { CheckBestResult(g.round.result()); }
void BestResultsWindow::CheckBestResult(const model::Result& result) { g.offerResult(result); }

void BestResultsWindow::ShowBestResults() {
  centreOver(g.mainForm());
  if (!LoadBestResults()) return;
  core::SortBestResults(BestTable);
  std::string scores, names, places;
  int n = 1;
  for (const auto& e : BestTable) {
    scores += std::to_string(e.score) + "\r";
    // A name longer than a player can type comes from a file made elsewhere: shown cut.
    names += e.name.substr(0, kShownNameLength) + "\r";
    places += std::to_string(n++) + ".\r";
  }
  taskai.setCaption(scores);
  nick.setCaption(names);
  vieta.setCaption(places);
  show();
}

void BestResultsWindow::stumtClick() {
  ui::Form& main = g.mainForm();
  if (app().screenWidth() < main.left + main.width + 250)
    main.setPosition(app().screenWidth() - 254 - main.width, main.top);
  setPosition(main.left + main.width + 2, main.top);
  g.primeCurtain();
}

void BestResultsWindow::applyPlainLetters() { plainLetters(NotInTopQuestion); }

}  // namespace game
