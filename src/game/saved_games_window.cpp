#include "game/saved_games_window.h"

#include <algorithm>

#include "core/cp1257.h"
#include "core/files.h"
#include "core/line_list.h"
#include "core/question.h"
#include "core/plain_letters.h"
#include "core/points.h"
#include "core/save_record.h"
#include "platform/platform.h"

namespace game {

namespace {

constexpr ui::Colour kFieldText = ui::clSilver;
// Typed names stay far below the file system's 255-byte limit for one name, even with the
// suffix of the temporary file a save is written through.
constexpr int kMaxNameLength = 100;

}  // namespace

std::string SavedGamesWindow::SaveTitle() { return core::cp(" [?] Išsaugoti žaidimą"); }
std::string SavedGamesWindow::ContinueTitle() { return core::cp(" [?] Tęsti išsaugotą žaidimą"); }
std::string SavedGamesWindow::Notice() {
  return core::cp(
      "Dėmesio! Išsaugoto ir tęsiamo žaidimo rezultatas neturi teisės patekti į rezultatų lentelę "
      "internete (dėl galimo sukčiavimo).");
}
std::string SavedGamesWindow::OverwriteQuestion(const std::string& name) {
  return name + core::cp(" jau egzistuoja. Ar norite perrašyti?");
}

SavedGamesWindow::SavedGamesWindow(Game& game)
    : GameDialog(game, "Loadas", 273, 217, SaveTitle()),
      list(add<ui::FileListBox>("list")),
      testi(addButton(*this, "Shape3", "Label2", core::cp("Tęsti"), 152, 40, 89, 17)),
      trinti(addButton(*this, "Shape6", "Label6", "Trinti", 152, 32, 89, 17)),
      Label5(addLabel(*this, "Label5", core::cp("Įveskite pavadinimą:"), 144, 56, ui::clSilver)),
      Edit1(add<ui::Edit>("Edit1")),
      issaugoti(addButton(*this, "Shape5", "Label4", core::cp("Išsaugoti"), 152, 104, 89, 17)),
      atsaukti(addButton(*this, "Shape4", "Label3", core::cp("Atšaukti"), 152, 128, 89, 17)),
      Shape7(addShape(*this, "Shape7", 0, 160, 273, 57)),
      Label7(addBoxLabel(*this, "Label7", Notice(), 0, 160, 273, 57, ui::clSilver)),
      Label2(testi.label),
      Label3(atsaukti.label),
      Label4(issaugoti.label),
      Label6(trinti.label) {
  list.setBounds(8, 28, 121, 121);
  list.mask = "*.";
  list.font.colour = kFieldText;
  Edit1.setBounds(152, 72, 89, 19);
  Edit1.text = "Zaidimas1";
  Edit1.maxLength = kMaxNameLength;
  Edit1.font.colour = kFieldText;

  onShow = [this] { FormShow(); };
  onActivate = [this] { FormActivate(); };
  list.onClick = [this] { listClick(); };
  Edit1.onKeyPress = [this](char& ch) { Edit1KeyPress(ch); };
  Label4.onClick = [this] { Label4Click(); };
  Label2.onClick = [this] { Label2Click(); };
  Label6.onClick = [this] { Label6Click(); };
  Label3.onClick = [this] { Label3Click(); };
  cancelButtons = {&Label3};
  defaultButtons = {&Label4, &Label2};  // saving, or else continuing: whichever the mode shows
  // The notice text covers its panel, so it moves the window as the panel does.
  for (ui::Control* c : std::initializer_list<ui::Control*>{&Shape1, &Shape2, &Label1, &Shape7, &Label7})
    dragBy(*c);
}

std::string SavedGamesWindow::folder() const { return g.path("\\svs"); }

void SavedGamesWindow::setTitle(const std::string& title) {
  Label1.setCaption(g.cfg.LettersOn == 0 ? core::ToPlainLetters(title) : title);
}

bool SavedGamesWindow::prepareFolder() {
  if (!platform::makeFolders(folder())) {
    g.message(core::cp("Nepavyko sukurti išsaugotų žaidimų aplanko: ") + core::pathForMessage(folder()));
    return false;
  }
  return true;
}

void SavedGamesWindow::open(bool save) {
  saveMode_ = save;
  centreOver(g.mainForm());
  setTitle(save ? SaveTitle() : ContinueTitle());
  testi.show(!save);
  trinti.show(save);
  Label5.visible = save;
  Edit1.visible = save;
  issaugoti.show(save);
  atsaukti.show(true);
  list.directory = folder();
  if (!prepareFolder()) return;
  showModal();
}

void SavedGamesWindow::openToSave() { open(true); }
void SavedGamesWindow::openToContinue() { open(false); }

void SavedGamesWindow::FormShow() {
  paintFrame();
  Shape7.brush = g.TableColour();
  for (Button* b : {&testi, &atsaukti, &issaugoti, &trinti}) b->shape.brush = g.ButtonColour();
  list.background = g.ButtonColour();
  Edit1.background = g.FieldColour();
}

void SavedGamesWindow::FormActivate() {
  // Focus entering the field selects the name, each time the window becomes active.
  setFocus(nullptr);
  if (Edit1.visible) setFocus(&Edit1);
  list.update();
}

void SavedGamesWindow::listClick() {
  if (list.itemIndex < 0 || list.itemIndex >= static_cast<int>(list.items.size())) return;
  if (saveMode_) {
    Edit1.text = list.items[static_cast<std::size_t>(list.itemIndex)];
    setFocus(&Edit1);
    Edit1.allSelected = !Edit1.text.empty();
  } else {
    testi.show(true);
  }
}

void SavedGamesWindow::Edit1KeyPress(char& ch) {
  if (!core::SaveNameCharAllowed(static_cast<unsigned char>(ch))) ch = 0;
}

void SavedGamesWindow::Label3Click() { hide(); }

void SavedGamesWindow::Label6Click() {
  const std::string file = list.fileName();
  if (file.empty()) return;
  if (!platform::removeFile(file)) g.message(core::cp("Nepavyko ištrinti failo: ") + core::pathForMessage(file));
  list.update();
}

void SavedGamesWindow::Label4Click() {
  Edit1.text = core::CleanSaveName(Edit1.text);
  const std::string name = Edit1.text;
  // The name is the file's name on disk in UTF-8; it must come back as itself when listed.
  const std::string diskName = core::toUtf8(name);
  if (!core::IsPlainFileName(name) || core::fromUtf8(diskName) != name) {
    g.message(core::cp("Šis pavadinimas netinka failo vardui: ") + name);
    return;
  }
  if (!prepareFolder()) return;
  const std::string target = folder() + "/" + diskName;

  std::string record;
  try {
    record = g.round.snapshot();
  } catch (const core::TamperDetected& e) {
    g.message(e.what());
    return;
  }
  if (record.empty()) {
    g.message(core::cp("Šio žaidimo dabar išsaugoti negalima."));
    return;
  }

  const bool listed = std::find(list.items.begin(), list.items.end(), name) != list.items.end();
  // A question closed without either button keeps the saved game already there.
  if ((listed || core::fileExists(target)) && !g.askYesNo(OverwriteQuestion(name))) return;

  try {
    core::writeFileAtomic(target, record + "\r\n");
  } catch (const core::FileError& e) {
    g.message(e.what());
    return;
  }
  setTitle(ContinueTitle());
  hide();
}

void SavedGamesWindow::Label2Click() {
  const std::string file = list.fileName();
  if (file.empty()) return;
  std::string text;
  try {
    // A record is its first line; no more of the file is read.
    const auto lines = core::readFileLines(file, 1, 4096);
    if (!lines.empty()) text = lines[0];
  } catch (const core::FileError& e) {
    g.message(e.what());
    return;
  }
  // The whole record is checked before any of it reaches the game.
  std::string error;
  const auto saved = core::ParseSaveRecord(text.substr(0, text.find_first_of("\r\n")), &error);
  if (!saved) {
    g.message(error);
    return;
  }

  g.continueGame(*saved);
  hide();
}

void SavedGamesWindow::applyPlainLetters() {
  for (ui::Label* l : {&Label1, &Label2, &Label3, &Label4, &Label5}) plainLetters(*l);
}

}  // namespace game
