#include "core/game_fonts.h"
#include "fixture.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "core/cp1257.h"
#include "core/question.h"
#include "game/dialogs.h"

namespace gametest {

namespace {

// A question text of exactly `len` characters that starts with its identity.
std::string padded(const std::string& id, int len) {
  std::string s = id;
  while (static_cast<int>(s.size()) < len) s += '.';
  return s;
}

int lengthFor(int level, int index) {
  if (index == core::kStartupCheckLine) return (core::StartupCheckChar(level) - '0' + 3) * 10 + 5;
  if (index == core::kLevelCheckLine && level >= 2) return 40 + (core::LevelCheckChar(level) - '0' + 3) % 10;
  return 20;
}

}  // namespace

void writeBank(const fs::path& gameDir, int level, int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    core::Question q;
    const std::string id = "L" + std::to_string(level) + "Q" + std::to_string(i);
    q.text = padded(id, lengthFor(level, i));
    for (int n = 0; n < 3; ++n) q.answers[n] = id + "A" + std::to_string(n + 1);
    q.correct = i % 3 + 1;
    text += core::EncodeQuestionLine(core::BuildDecodedLine(q, i)) + "\r\n";
  }
  writeFile(gameDir / "kls" / ("k" + std::to_string(level) + ".kls"), text);
}

void GameTest::SetUp() {
  // A parameterised test's name ("Name/0") would make a nested folder, and only its inner part
  // would be removed.
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  dir = fs::temp_directory_path() / ("pv-game-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
}

void GameTest::TearDown() {
  game.reset();
  app.reset();
  fs::remove_all(dir);
}

void GameTest::makeFolder(const FolderOptions& o) {
  for (int level = 1; level <= 7; ++level) writeBank(dir, level, level == 1 ? o.bankLines : std::max(o.bankLines, 41));
  writeFile(dir / "klausimai.txt", "klausimai\r\nAr tai paskutinis jusu zodis?\r\n");
  std::string pl;
  const char* names[] = {"Ona", "Jonas", "Petras", "Ieva", "Rasa"};
  for (int i = 0; i < 15; ++i) pl += std::string(i % 2 ? "0144" : "0133") + names[i % 5] + "\r\n";
  writeFile(dir / "user" / "pl.us", pl);
  writeFile(dir / "game.cfg", o.gameCfg);
  if (o.readme) writeFile(dir / "skaityk.txt", "x\r\n");
  if (!o.keyCfg.empty()) writeFile(dir / "key.cfg", o.keyCfg);
  fs::create_directories(dir / "svs");
  fs::create_directories(dir / "fonts");
  fs::copy_file(PV_WINE_FONTS_DIR "/ssee1257.fon", dir / "fonts" / "MS Sans Serif.fon");
  fs::copy_file(PV_WINE_FONTS_DIR "/tahoma.ttf", dir / "fonts" / "tahoma.ttf");
  const fs::path dll = fs::path(PV_BUILD_DIR) / "game" / "protovartija.dll";
  if (fs::exists(dll)) fs::copy_file(dll, dir / "protovartija.dll");
}

bool GameTest::startGame(std::uint32_t seed) {
  driver_.setFolder(dir.string());
  driver_.seed = seed;
  driver_.screenWidth = screenWidth;
  driver_.screenHeight = screenHeight;
  // The tests answer every modal window themselves. Each answer is taken out of the queue before
  // it runs, so that it may open (and answer) further modal windows itself. An answer that
  // declines the window goes back in its place.
  driver_.autoAnswer = false;
  driver_.onModal = [this](ui::Form& form) {
    for (std::size_t i = 0; i < modalAnswers.size(); ++i) {
      auto answer = std::move(modalAnswers[i]);
      modalAnswers.erase(modalAnswers.begin() + static_cast<std::ptrdiff_t>(i));
      if (answer(form)) return true;
      modalAnswers.insert(modalAnswers.begin() + static_cast<std::ptrdiff_t>(i), std::move(answer));
    }
    return true;
  };
  driver_.programDir = programDir.string();
  return driver_.start();
}

void GameTest::clickWhenShown(ui::Form& window, ui::Control& button) {
  modalAnswers.push_back([this, &window, &button](ui::Form& form) {
    if (&form != &window) return false;
    app->click(button);
    return true;
  });
}

void GameTest::answerNextQuestion(bool yes) {
  game::YesNoDialog& d = *game->yesNo;
  clickWhenShown(d, yes ? d.Label4 : d.Label3);
}

std::vector<std::string> GameTest::usedMarks(int level) {
  std::vector<std::string> out;
  std::stringstream ss(readFile(dir / "user" / ("kls" + std::to_string(level) + ".us")));
  std::string line;
  while (std::getline(ss, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

void GameTest::screenshot(const std::string& name) {
  const fs::path out = fs::path(PV_BUILD_DIR) / "screenshots";
  fs::create_directories(out);
  f().saveScreenshot((out / (name + ".bmp")).string());
}

}  // namespace gametest
