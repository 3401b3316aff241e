#include "game/options_window.h"

#include <initializer_list>
#include <vector>

#include "core/cp1257.h"
#include "core/game_config.h"
#include "core/key_names.h"
#include "core/plain_letters.h"

namespace game {

namespace {

constexpr ui::Colour kHeadingText = ui::rgb(221, 221, 221);
constexpr ui::Colour kExplanationText = ui::rgb(160, 160, 160);

// Captions the key labels carry until the player chooses other keys.
constexpr std::array<const char*, 5> kDesignCaptions = {"1", "2", "3", "T", "N"};

// For each key label, the labels of its group compared after a new key is chosen, in order.
// Answers form one group, yes / no the other, so one key may serve an answer and yes or no.
const std::array<std::vector<int>, 5> kGroupPeers = {{{1, 2}, {0, 2}, {1, 0}, {4}, {3}}};

// Where the capture window stands relative to the pointer.
constexpr int kCaptureLeftOfPointer = 95;
constexpr int kCaptureAbovePointer = 35;

ui::CheckBox& addCheckBox(ui::Form& f, const std::string& name, const std::string& caption, int l, int t,
                          int w) {
  auto& box = f.add<ui::CheckBox>(name);
  box.setBounds(l, t, w, 17);
  box.caption = caption;
  box.font.colour = kHeadingText;
  return box;
}

}  // namespace

// ---- OptionsWindow --------------------------------------------------------------------------------

OptionsWindow::OptionsWindow(Game& game)
    : GameDialog(game, "options", 513, 273, core::cp(" [?] Parametrų nustatymai")),
      Box2(addCheckBox(*this, "Box2", "Rodyti Lietuviskas raides", 12, 26, 233)),
      Label3(addBoxLabel(*this, "Label3",
                         core::cp("Radziu \"ą č ę\" ir pan. rodymas. Jei vietoj Lietuvisku raidziu matote "
                                  "\"heroglifus\",  isjunkite si parametra. Kitais atvejais to daryti "
                                  "nepatartina."),
                         32, 46, 221, 60, kExplanationText)),
      Box1(addCheckBox(*this, "Box1", "AlphaBlend efektas", 268, 26, 233)),
      Label2(addBoxLabel(*this, "Label2",
                         core::cp("Tik greitiems kompiuteriams. Šio efekto deka, vaikštant po meniu, langai "
                                  "gražiau persimaino (Tik naudojant win2000/me/xp, kitais atvejais "
                                  "nepatartina)."),
                         288, 46, 217, 60, kExplanationText)),
      Shape3(addShape(*this, "Shape3", 0, 112, 513, 121)),
      Label7(addLabel(*this, "Label7", core::cp("Žaidimo valdymas klaviatūra"), 12, 120, kHeadingText)),
      Label6(addLabel(*this, "Label6", "Atsakymas nr. 1:", 32, 146)),
      Label8(addLabel(*this, "Label8", "Atsakymas nr. 2:", 32, 170)),
      Label9(addLabel(*this, "Label9", "Atsakymas nr. 3:", 32, 194)),
      Label12(addLabel(*this, "Label12", core::cp("Taip / Tęsti:"), 288, 146)),
      Label13(addLabel(*this, "Label13", "Ne:", 288, 170)),
      key1(addButton(*this, "Shape6", "Label10", "1", 136, 144, 105, 17)),
      key2(addButton(*this, "Shape7", "Label14", "2", 136, 168, 105, 17)),
      key3(addButton(*this, "Shape8", "Label15", "3", 136, 192, 105, 17)),
      keyYes(addButton(*this, "Shape10", "Label17", "T", 392, 144, 105, 17)),
      keyNo(addButton(*this, "N", "Label18", "N", 392, 168, 105, 17)),
      defaults(addButton(*this, "Shape4", "Label5", "Pagrindiniai parametrai", 8, 244, 153, 17)),
      gerai(addButton(*this, "Shape5", "Label4", "Gerai", 416, 244, 89, 17)),
      Label10(key1.label),
      Label14(key2.label),
      Label15(key3.label),
      Label17(keyYes.label),
      Label18(keyNo.label),
      Label5(defaults.label),
      Label4(gerai.label) {
  Shape3.pen = g.ButtonColour();
  Box1.checked = g.cfg.AlphaBlendOn == 1;
  Box2.checked = g.cfg.LettersOn == 1;

  onShow = [this] { FormShow(); };
  // The window is left only through "Gerai", which saves what it shows.
  onCloseQuery = [] { return false; };
  for (ui::Control* c : std::initializer_list<ui::Control*>{&Shape1, &Shape2, &Shape3}) dragBy(*c);

  const auto labels = keyLabels();
  for (int i = 0; i < 5; ++i) {
    ui::Label& lab = *labels[static_cast<std::size_t>(i)];
    // The capture window opens at the pointer; the press is where the pointer is.
    lab.onMouseDown = [this, &lab](int, int x, int y) {
      lastPress_ = ScreenPoint{left + lab.left + x, top + lab.top + y};
    };
    lab.onClick = [this, i] { KeyLabelClick(i); };
  }
  Label5.onClick = [this] { DefaultsClick(); };
  Label4.onClick = [this] { GeraiClick(); };
  defaultButtons = {&Label4};

  LoadKeyConfig();
}

std::array<ui::Label*, 5> OptionsWindow::keyLabels() const {
  return {&Label10, &Label14, &Label15, &Label17, &Label18};
}

void OptionsWindow::FormShow() {
  paintFrame();
  Shape3.brush = g.TableColour();
  Shape3.pen = g.ButtonColour();
  Box1.background = g.TableColour();
  Box2.background = g.TableColour();
  for (Button* b : {&defaults, &gerai, &key1, &key2, &key3, &keyNo, &keyYes}) b->shape.brush = g.ButtonColour();
}

void OptionsWindow::LoadKeyConfig() {
  const core::KeyConfigLoad loaded = core::LoadKeyConfig(g.path("\\key.cfg"));
  const auto labels = keyLabels();
  for (std::size_t k = 0; k < 5; ++k) {
    if (!loaded.codes[k]) continue;
    g.cfg.KeyCodes[k] = *loaded.codes[k];
    labels[k]->setCaption(core::KeyNameOf(*loaded.codes[k]));
  }
  // A damaged file is reported; the window is still made, with what could be read.
  if (!loaded.error.empty()) g.app.showError(loaded.error);
}

void OptionsWindow::SaveKeyConfig() {
  const auto labels = keyLabels();
  for (std::size_t k = 0; k < 5; ++k) g.cfg.KeyCodes[k] = core::KeyCodeOf(labels[k]->caption);
  core::SaveKeyConfig(g.path("\\key.cfg"), g.cfg.KeyCodes);
}

void OptionsWindow::KeyLabelClick(int index) {
  const std::string name = g.keyCapture->Capture(lastPress_);
  lastPress_.reset();
  const auto labels = keyLabels();
  labels[static_cast<std::size_t>(index)]->setCaption(name);
  for (int peer : kGroupPeers[static_cast<std::size_t>(index)]) {
    ui::Label& other = *labels[static_cast<std::size_t>(peer)];
    if (other.caption == name) other.setCaption("");
  }
}

void OptionsWindow::DefaultsClick() {
  Box2.checked = true;
  Box1.checked = false;
  const auto labels = keyLabels();
  for (std::size_t k = 0; k < 5; ++k) labels[k]->setCaption(kDesignCaptions[k]);
}

void OptionsWindow::GeraiClick() {
  // The window can be left only through here, so a file that cannot be written (read-only
  // folder, full disk, another user's file) is told, and the choices still hold for this run.
  std::vector<std::string> failures;
  bool configSaved = true;
  try {
    core::RewriteGameConfig(g.path("\\game.cfg"), {"alphablend", "lt"},
                            {Box1.checked ? "alphablend=1" : "alphablend=0", Box2.checked ? "lt=1" : "lt=0"});
  } catch (const std::exception& e) {
    configSaved = false;
    failures.push_back(e.what());
  }

  if (Box1.checked) {
    g.cfg.AlphaBlendOn = 1;
    // The curtain must already lie over the main window when the next fade starts.
    g.primeCurtain();
  } else {
    g.cfg.AlphaBlendOn = 0;
  }

  if (Box2.checked) {
    // Stripped captions cannot be given their letters back in place: only a new run can.
    if (g.cfg.LettersOn == 0) restartDue_ = true;
    g.cfg.LettersOn = 1;
  } else {
    // Any value but 0 shows the letters, so any such value means the captions still have them.
    const bool lettersShown = g.cfg.LettersOn != 0;
    g.cfg.LettersOn = 0;
    restartDue_ = false;
    if (lettersShown) g.applyPlainLetters();
  }

  try {
    SaveKeyConfig();
  } catch (const std::exception& e) {
    failures.push_back(e.what());
  }
  hide();
  for (const std::string& text : failures) g.app.showError(text);
  // A new run reads game.cfg: without the new line it would come up without the letters again.
  if (restartDue_ && configSaved) g.restartProgram();
}

// ---- KeyCaptureWindow -------------------------------------------------------------------------------

KeyCaptureWindow::KeyCaptureWindow(Game& game)
    : GameDialog(game, "klavisas", 225, 49, core::cp(" [?] Klavišo pasirinkimas")),
      Label2(addLabel(*this, "Label2", core::cp("Paspauskite norimą klaviatūros klavišą"), 8, 26, kHeadingText)) {
  // Only a key with a name closes the window; a close request does not.
  onCloseQuery = [] { return false; };
  onKeyDown = [this](int vk) { FormKeyDown(vk); };
  for (ui::Control* c : std::initializer_list<ui::Control*>{&Shape1, &Shape2}) dragBy(*c);
}

std::string KeyCaptureWindow::Capture(std::optional<ScreenPoint> pointer) {
  if (pointer) {
    setPosition(pointer->x - kCaptureLeftOfPointer, pointer->y - kCaptureAbovePointer);
  } else if (g.options) {
    centreOver(*g.options);
  }
  keyName_.clear();
  showModal();
  return keyName_;
}

void KeyCaptureWindow::FormKeyDown(int vk) {
  keyName_ = core::KeyNameOf(vk);
  if (!keyName_.empty()) hide();
}

void OptionsWindow::applyPlainLetters() {
  for (ui::Label* l : {&Label2, &Label1, &Label7, &Label12}) plainLetters(*l);
}

}  // namespace game
