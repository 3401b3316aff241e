/*
 * Checks how a skin's colours are read and how skins are found on disk, using real files that
 * TempDir writes into a folder for the running test. The colour tests write a small settings text,
 * load it and compare either the six stored numbers or the packed colours made from them. The list
 * tests build folder trees and compare the names found. The last test joins both halves: it takes
 * skins from ListSkins and file names from SkinSlots, and it needs the built game folder, so it is
 * skipped when the default bitmaps are absent.
 */
#include "core/skin_colours.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cctype>
#include <filesystem>
#include <fstream>

#include "core/bitmap.h"

namespace fs = std::filesystem;

namespace {

class TempDir {
 public:
  TempDir() {
    // A parameterised test's name holds '/': one folder, not a nested pair.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    path_ = fs::temp_directory_path() /
            ("pv_skin_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" + name);
    // The path depends only on the seed and the test name, so a run that ended early may have left
    // the same folder behind. Its old files would change what the list tests find.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() {
    // The error code keeps a failed removal from throwing out of the destructor, which would end
    // the whole test run.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // Creates the parent folders as needed, so a test can build a tree from relative paths alone. An
  // existing file is overwritten.
  std::string file(const std::string& relative, const std::string& content = "") const {
    const fs::path p = path_ / relative;
    fs::create_directories(p.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the content is on
    // disk before the path is returned. Binary mode keeps the line endings as the test wrote them.
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }
  std::string str() const { return path_.string(); }

 private:
  fs::path path_;
};

// Packs a colour as 0xRRGGBB. Each part must be 0 to 255, as a larger one would spill into its
// neighbour.
std::uint32_t rgb(int r, int g, int b) {
  return static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
}

TEST(SkinColours, DefaultsAndDerivedColours) {
  const core::SkinColours c;
  EXPECT_EQ(c.table(), rgb(11, 50, 75));
  EXPECT_EQ(c.button(), rgb(13, 58, 89));
  // The field colour is the button colour plus 20 in each part: 13 + 20 = 33, 58 + 20 = 78, 89 +
  // 20 = 109.
  EXPECT_EQ(c.field(), rgb(33, 78, 109));

  core::SkinColours odd;
  odd.tableRed = 300;  // only the low byte counts
  odd.tableBlue = -1;
  odd.buttonRed = 250;  // +20 wraps within its byte
  odd.buttonBlue = 236;
  // 300 - 256 leaves 44, and the low byte of -1 is 255. In the field colour below, 250 + 20 = 270
  // leaves 14 and 236 + 20 = 256 leaves 0, with no carry into the next part.
  EXPECT_EQ(odd.table(), rgb(44, 50, 255));
  EXPECT_EQ(odd.field(), rgb(14, 78, 0));
}

TEST(SkinColours, MissingFileGivesDefaults) {
  TempDir dir;
  const core::SkinColours c = core::LoadSkinColours(dir.str() + "/nera/spalvos.txt");
  EXPECT_EQ(c.table(), core::SkinColours{}.table());
  EXPECT_EQ(c.button(), core::SkinColours{}.button());
}

#ifndef _WIN32  // named pipes of this kind exist only on POSIX systems
// A plain open of a pipe for reading blocks until something opens it for writing, which nothing
// does here. The loader must therefore notice that the path is no ordinary file before it waits on
// it.
TEST(SkinColours, NamedPipeGivesDefaultsWithoutWaiting) {
  TempDir dir;
  const std::string fifo = dir.str() + "/spalvos.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  ::alarm(20);  // a hang ends the test run instead of stalling it
  const core::SkinColours c = core::LoadSkinColours(fifo);
  ::alarm(0);
  EXPECT_EQ(c.table(), core::SkinColours{}.table());
}
#endif

TEST(SkinColours, ReadsEachKeyOrFallsBackToItsDefault) {
  struct Case {
    const char* name;
    const char* text;
    core::SkinColours expected;
  };
  const core::SkinColours d;
  // Starts from the defaults and applies one change, so a case states only what differs and also
  // proves that the other values stay untouched.
  auto with = [&](auto change) {
    core::SkinColours c = d;
    change(c);
    return c;
  };
  const std::vector<Case> cases = {
      {"all six keys", "[Lenteles]\r\nRed=1\r\nGreen=2\r\nBlue=3\r\n[Mygtukai]\r\nRed2=4\r\nGreen2=5\r\nBlue2=6\r\n",
       {1, 2, 3, 4, 5, 6}},
      {"300 kept as written", "[Lenteles]\nRed=300\n", with([](auto& c) { c.tableRed = 300; })},
      {"hexadecimal", "[Lenteles]\nRed=0x1F\n[Mygtukai]\nGreen2=0XfF\n",
       with([](auto& c) { c.tableRed = 31, c.buttonGreen = 255; })},
      {"negative", "[Mygtukai]\nBlue2=-1\n", with([](auto& c) { c.buttonBlue = -1; })},
      {"names ignore case, blanks around", "[lenteles]\n  red = 7 \n", with([](auto& c) { c.tableRed = 7; })},
      {"missing section", "Red=7\nRed2=8\n", d},
      {"key in the other section", "[Mygtukai]\nRed=7\n[Lenteles]\nRed2=8\n", d},
      {"not integers", "[Lenteles]\nRed=abc\nGreen=12abc\nBlue=\n[Mygtukai]\nRed2=0x\nGreen2=99999999999\nBlue2=1.5\n", d},
      {"first of two keys counts", "[Lenteles]\nRed=9\nRed=10\n", with([](auto& c) { c.tableRed = 9; })},
      {"a bad first value is not replaced by a later one", "[Lenteles]\nRed=x\nRed=10\n", d},
      {"comments and junk lines", "; spalvos\n[Lenteles]\n;Red=1\nniekas\nGreen=20\n[\n", with([](auto& c) { c.tableGreen = 20; })},
      {"empty file", "", d},
  };
  TempDir dir;
  for (const Case& c : cases) {
    // Each case overwrites the same file. The numbers are compared one by one, before any
    // reduction to a byte, so that 300 and -1 can be told from 44 and 255.
    const core::SkinColours got = core::LoadSkinColours(dir.file("spalvos.txt", c.text));
    EXPECT_EQ(got.tableRed, c.expected.tableRed) << c.name;
    EXPECT_EQ(got.tableGreen, c.expected.tableGreen) << c.name;
    EXPECT_EQ(got.tableBlue, c.expected.tableBlue) << c.name;
    EXPECT_EQ(got.buttonRed, c.expected.buttonRed) << c.name;
    EXPECT_EQ(got.buttonGreen, c.expected.buttonGreen) << c.name;
    EXPECT_EQ(got.buttonBlue, c.expected.buttonBlue) << c.name;
  }
  // 300 in the file becomes 44 in the colour.
  EXPECT_EQ(core::LoadSkinColours(dir.file("spalvos.txt", "[Lenteles]\nRed=300\n")).table() >> 16, 44u);
}

TEST(SkinList, MarkedFoldersAndTheDefaultSortedIgnoringCase) {
  TempDir dir;
  dir.file("skins/zalia/aplinka.txt");
  dir.file("skins/Melyna/aplinka.txt", "bet kas");
  dir.file("skins/Tuscia/langas.bmp");  // every bitmap but no marker: not offered
  dir.file("skins/aplinka.txt");        // a file, not a folder
  dir.file("skins/Senas/APLINKA.TXT");  // copied from Windows, where case does not matter
  dir.file("skins/ProtoVartija/aplinka.txt");  // means the built-in skin: listed once
#ifndef _WIN32  // Windows itself refuses control characters in a name
  // A name with a line break or another control character would carry settings into game.cfg.
  dir.file("skins/x\nlt=0/aplinka.txt");
  dir.file("skins/y\ralphablend=1/aplinka.txt");
  dir.file("skins/tab\there/aplinka.txt");
#endif
  // The expected list is the same on every system: where the folders with control characters were
  // created, they must be left out.
  EXPECT_EQ(core::ListSkins(dir.str() + "/skins"),
            (std::vector<std::string>{"Melyna", "ProtoVartija", "Senas", "zalia"}));
}

TEST(SkinList, WithoutASkinsFolderOnlyTheDefault) {
  TempDir dir;
  EXPECT_EQ(core::ListSkins(dir.str() + "/skins"), std::vector<std::string>{"ProtoVartija"});
  // The path is now a plain file. This check must come second, because the one above needs the
  // path not to exist.
  EXPECT_EQ(core::ListSkins(dir.file("skins", "a file")), std::vector<std::string>{"ProtoVartija"});
}

TEST(SkinSlots, TheTwentyFilesThenTheTwoBanners) {
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"langas.bmp", "VIRSUS"},     {"b1.bmp", "B1"},           {"b2.bmp", "B2"},
      {"b3.bmp", "B3"},             {"b4.bmp", "B4"},           {"b5.bmp", "B5"},
      {"b6.bmp", "B6"},             {"logo.bmp", "LOGO"},       {"lentele.bmp", "LENTELE"},
      {"pagalbos.bmp", "PAGALBOS"}, {"taskai.bmp", "TASKAI"},   {"taskai1.bmp", "TASKAI2"},
      {"finish.bmp", "FINISH"},     {"pernaujo.bmp", "PERNAUJO"}, {"klausimas.bmp", "KLAUSIMAS"},
      {"atsakymas.bmp", "ATSAKYMAS"}, {"13.bmp", "P13"},        {"rodykle.bmp", "RODYKLE"},
      {"13_2.bmp", "P13_2"},        {"rodykle2.bmp", "RODYKLE2"}, {"", "TEISINGAI"},
      {"", "NETEISINGAI"}};
  // The order counts as well as the pairs. An empty file name marks a slot that a skin folder has
  // no file for.
  EXPECT_EQ(core::SkinSlots(), expected);
}

// The skins the build puts into the game folder: complete, and shaped for the one layout the
// game has (only the menu items may differ in width; they are aligned on their right edges).
TEST(DeliveredSkins, CompleteReadableAndSizedLikeTheDefault) {
  const std::string game = PV_BUILD_DIR "/game";
  const std::string defaults = PV_BUILD_DIR "/tools/skinart/default/";
  if (!fs::exists(defaults + "VIRSUS.bmp")) GTEST_SKIP() << "the skins are not built: build the target skins";
  // Uses EXPECT because an ASSERT cannot stand in a lambda that returns a value. On failure it
  // returns an empty result, and the caller's ASSERT_TRUE ends the test before anything is
  // dereferenced.
  auto load = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto bmp = core::decodeBmpFile(bytes, &error);
    EXPECT_TRUE(bmp) << path << ": " << error;
    return bmp;
  };
  const std::vector<std::string> skins = core::ListSkins(game + "/skins");
  // The default is listed even without a folder, so three names mean at least two skins made of
  // files.
  ASSERT_GE(skins.size(), 3u);
  bool seeThrough = false;
  for (const std::string& skin : skins) {
    if (skin == core::kDefaultSkinName) continue;
    EXPECT_TRUE(fs::exists(game + "/skins/" + skin + "/spalvos.txt")) << skin;
    for (const auto& [file, resource] : core::SkinSlots()) {
      if (file.empty()) continue;
      const auto ours = load(game + "/skins/" + skin + "/" + file);
      const auto reference = load(defaults + resource + ".bmp");
      ASSERT_TRUE(ours && reference) << skin << "/" << file;
      // Picks out b1.bmp to b6.bmp, whose width is free. 13.bmp is also six characters long, so
      // the first letter has to be tested too.
      if (file[0] != 'b' || file.size() != 6) {
        EXPECT_EQ(ours->width, reference->width) << skin << "/" << file;
      }
      EXPECT_EQ(ours->height, reference->height) << skin << "/" << file;
      // Gathered over all file skins: one pure green pixel in a single banner is enough.
      if (file == "langas.bmp")
        for (std::uint32_t px : ours->pixels) seeThrough = seeThrough || px == 0x00FF00;
    }
  }
  EXPECT_TRUE(seeThrough) << "no file skin has a see-through part in its banner";
}

}  // namespace
