#include "core/game_fonts.h"
#include "headless_game.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "core/question.h"
#include "game/dialogs.h"
#include "game/result_window.h"

namespace robust {

namespace fs = std::filesystem;

namespace {

void put(const fs::path& p, const std::string& content) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + p.string());
}

// The question text at the check lines must have the length the bank checks look for.
int lengthFor(int level, int index) {
  if (index == core::kStartupCheckLine) return (core::StartupCheckChar(level) - '0' + 3) * 10 + 5;
  if (index == core::kLevelCheckLine && level >= 2) return 40 + (core::LevelCheckChar(level) - '0' + 3) % 10;
  return 20;
}

std::string bankText(int level, int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    core::Question q;
    const std::string id = "L" + std::to_string(level) + "Q" + std::to_string(i);
    q.text = id;
    while (static_cast<int>(q.text.size()) < lengthFor(level, i)) q.text += '.';
    for (int n = 0; n < 3; ++n) q.answers[n] = id + "A" + std::to_string(n + 1);
    q.correct = i % 3 + 1;
    text += core::EncodeQuestionLine(core::BuildDecodedLine(q, i)) + "\r\n";
  }
  return text;
}

}  // namespace

void WriteGameFolder(const std::string& dirName, const FolderLayout& layout) {
  const fs::path dir = dirName;
  for (int level = 1; level <= 7; ++level)
    put(dir / "kls" / ("k" + std::to_string(level) + ".kls"), bankText(level, level == 1 ? layout.level1Lines : layout.otherLines));
  put(dir / "klausimai.txt", "klausimai\r\nAr tai paskutinis jusu zodis?\r\nAr tikrai?\r\n");
  std::string pl;
  const char* names[] = {"Ona", "Jonas", "Petras", "Ieva", "Rasa"};
  for (int i = 0; i < 15; ++i) pl += std::string(i % 2 ? "0144" : "0133") + names[i % 5] + "\r\n";
  put(dir / "user" / "pl.us", pl);
  put(dir / "game.cfg", layout.gameCfg);
  if (layout.readme) put(dir / "skaityk.txt", "x\r\n");
  fs::create_directories(dir / "svs");
  fs::create_directories(dir / "skins");
  fs::create_directories(dir / "fonts");
  std::error_code ec;
  fs::create_symlink(PV_WINE_FONTS_DIR "/ssee1257.fon", dir / "fonts" / "MS Sans Serif.fon", ec);
  fs::create_symlink(PV_WINE_FONTS_DIR "/tahoma.ttf", dir / "fonts" / "tahoma.ttf", ec);
}

HeadlessGame::HeadlessGame(std::string dir, std::uint32_t seedValue) : seed(seedValue), dir_(std::move(dir)) {}

HeadlessGame::~HeadlessGame() {
  game_.reset();
  app_.reset();
}

bool HeadlessGame::start() {
  game_.reset();
  app_.reset();
  ui::App::Options ao;
  ao.headless = true;
  ao.manualClock = true;
  ao.headlessScreenWidth = screenWidth;
  ao.headlessScreenHeight = screenHeight;
  const core::FontChoice fonts = core::GameFontFiles(dir_);
  ao.msSansSerifFiles = fonts.msSansSerif;
  ao.tahomaFiles = fonts.tahoma;
  app_ = std::make_unique<ui::App>(ao);
  app_->onMessageBox = [this](const std::string& m) { messages.push_back(m); };
  app_->onErrorBox = [this](const std::string& m) {
    messages.push_back(m);
    errorBoxes.push_back(m);
  };
  app_->onModalShown = [this](ui::Form& form) { answerModal(form); };
  game::GameOptions go;
  go.gameDir = dir_;
  go.seed = seed;
  go.programDir = programDir.empty() ? dir_ : programDir;
  if (!platformOpener) go.opener = [this](const std::string& t) { opened.push_back(t); };
  go.restarter = [this](const std::string& d) { restarts.push_back(d); };
  game_ = std::make_unique<game::Game>(*app_, go);
  try {
    game_->start();
  } catch (const ui::ProgramEnd&) {
    return false;
  }
  app_->processPending();
  return true;
}

void HeadlessGame::answerModal(ui::Form& form) {
  if (onModal && onModal(form)) return;
  if (!autoAnswer) return;
  game::Game& g = *game_;
  if (&form == g.notice.get()) {
    app_->click(g.notice->Label4);
  } else if (&form == g.yesNo.get()) {
    app_->click(yesToQuestions ? g.yesNo->Label4 : g.yesNo->Label3);
  } else if (&form == g.resultEntry.get()) {
    auto& r = *g.resultEntry;
    r.zaidejas.text = playerName;
    if (r.CheckBox1.visible && r.CheckBox1.checked) app_->click(r.CheckBox1);
    app_->click(r.gerai.label);
    // A results file that cannot be written leaves the window open: give up the entry.
    if (r.visible()) app_->click(r.atsaukti.label);
  }
}

int HeadlessGame::shownIndex() {
  const std::string& q = f().controls().questionLabel.caption;
  const auto pos = q.find('Q');
  if (pos == std::string::npos) throw std::runtime_error("no question on screen: " + q);
  return std::stoi(q.substr(pos + 1));
}

void HeadlessGame::answer(int n) {
  ui::Label* labels[3] = {&f().controls().answerLabel1, &f().controls().answerLabel2, &f().controls().answerLabel3};
  app_->click(*labels[n - 1]);
  if (!f().controls().yesLabel.visible) throw std::runtime_error("the confirm panel did not come up");
  app_->click(f().controls().yesLabel);
  app_->advance(3000);
}

void HeadlessGame::answerWrong() {
  const int correct = correctOfShown();
  for (int k = 1; k <= 2; ++k) {
    const int n = (correct + k - 1) % 3 + 1;
    if (f().answerShown(n)) return answer(n);
  }
  throw std::runtime_error("no wrong answer left on screen");
}

void HeadlessGame::pressStart() {
  app_->click(f().controls().startLabel);
  app_->advance(1000);
  if (!f().controls().yesLabel.visible) throw std::runtime_error("the start panel did not come up");
  app_->click(f().controls().yesLabel);
}

void HeadlessGame::continueLevel() {
  if (!f().inLevelPanel()) throw std::runtime_error("no level message on screen");
  app_->click(f().controls().yesLabel);
}

}  // namespace robust
