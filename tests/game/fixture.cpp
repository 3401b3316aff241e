#include "core/game_fonts.h"
#include "fixture.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "core/cp1257.h"
#include "core/question.h"

namespace gametest {

void writeFile(const fs::path& p, const std::string& content) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << content;
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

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
  fs::copy_file("/usr/share/wine/fonts/ssee1257.fon", dir / "fonts" / "MS Sans Serif.fon");
  fs::copy_file("/usr/share/wine/fonts/tahoma.ttf", dir / "fonts" / "tahoma.ttf");
  const fs::path dll = fs::path(PV_BUILD_DIR) / "game" / "protovartija.dll";
  if (fs::exists(dll)) fs::copy_file(dll, dir / "protovartija.dll");
}

bool GameTest::startGame(std::uint32_t seed) {
  ui::App::Options ao;
  ao.headless = true;
  ao.manualClock = true;
  ao.headlessScreenWidth = screenWidth;
  ao.headlessScreenHeight = screenHeight;
  const core::FontChoice fonts = core::GameFontFiles(dir.string());
  ao.msSansSerifFiles = fonts.msSansSerif;
  ao.tahomaFiles = fonts.tahoma;
  app = std::make_unique<ui::App>(ao);
  app->onMessageBox = [this](const std::string& m) { messages.push_back(m); };
  app->onErrorBox = [this](const std::string& m) {
    messages.push_back(m);
    errorBoxes.push_back(m);
  };
  // Each answer is taken out of the queue before it runs, so that it may open (and answer)
  // further modal windows itself. An answer that declines the window goes back in its place.
  app->onModalShown = [this](ui::Form& form) {
    for (std::size_t i = 0; i < modalAnswers.size(); ++i) {
      auto answer = std::move(modalAnswers[i]);
      modalAnswers.erase(modalAnswers.begin() + static_cast<std::ptrdiff_t>(i));
      if (answer(form)) return;
      modalAnswers.insert(modalAnswers.begin() + static_cast<std::ptrdiff_t>(i), std::move(answer));
    }
  };
  game::GameOptions go;
  go.gameDir = dir.string();
  go.seed = seed;
  go.programDir = programDir.empty() ? dir.string() : programDir.string();
  if (!platformOpener) go.opener = [this](const std::string& t) { opened.push_back(t); };
  go.restarter = [this](const std::string& d) { restarts.push_back(d); };
  game = std::make_unique<game::Game>(*app, go);
  try {
    game->start();
  } catch (const ui::ProgramEnd&) {
    return false;
  }
  app->processPending();
  return true;
}

int GameTest::shownIndex() {
  const std::string& q = f().questionLabel.caption;
  const auto qpos = q.find('Q');
  return std::stoi(q.substr(qpos + 1));
}

int GameTest::correctOfShown() { return shownIndex() % 3 + 1; }

void GameTest::answer(int n) {
  ui::Label* labels[3] = {&f().answerLabel1, &f().answerLabel2, &f().answerLabel3};
  app->click(*labels[n - 1]);
  ASSERT_TRUE(f().yesLabel.visible) << "the confirm panel did not come up";
  app->click(f().yesLabel);
  app->advance(3000);
}

void GameTest::pressStart() {
  app->click(f().startLabel);
  app->advance(1000);
  ASSERT_TRUE(f().yesLabel.visible);
  app->click(f().yesLabel);
}

void GameTest::continueLevel() {
  ASSERT_TRUE(f().inLevelPanel());
  app->click(f().yesLabel);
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
