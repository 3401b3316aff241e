// The file services on the real system, on Linux and (cross-built, under wine) on Windows:
// Lithuanian names and spaces in every part of a path, the crash-safe rewrite, listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>
#include <random>
#include <string>

#ifdef _WIN32
#include <process.h>
#define PV_OWN_PID _getpid()
#else
#include <unistd.h>
#define PV_OWN_PID ::getpid()
#endif

#include "core/files.h"
#include "platform/platform.h"

namespace {

std::string tempRoot() {
#ifdef _WIN32
  const char* t = std::getenv("TEMP");
  return t ? std::string(t) : std::string(".");
#else
  const char* t = std::getenv("TMPDIR");
  return t && *t ? std::string(t) : std::string("/tmp");
#endif
}

// A fresh folder whose own name has Lithuanian letters and a blank, removed afterwards.
class LithuanianFolder : public ::testing::Test {
 protected:
  LithuanianFolder() {
    std::random_device rd;
    dir = tempRoot() + "/Žaidėjas Ūla " + std::to_string(rd()) + "/ProtoVartija šįkart";
    EXPECT_TRUE(platform::makeFolders(dir)) << dir;
  }
  ~LithuanianFolder() override { removeTree(dir.substr(0, dir.rfind('/'))); }
  static void removeTree(const std::string& path) {
    for (const auto& e : platform::listFolder(path)) {
      const std::string p = path + "/" + e.name;
      if (e.isDirectory) removeTree(p);
      else platform::removeFile(p);
    }
    platform::removeFolder(path);
  }
  std::string dir;
};

TEST_F(LithuanianFolder, WriteReadRewriteAndList) {
  ASSERT_TRUE(platform::dirExists(dir));
  const std::string file = dir + "/išsaugotas žaidimas.sav";
  EXPECT_FALSE(platform::fileExists(file));
  core::writeFileAtomic(file, "pirmas\r\n");
  EXPECT_TRUE(platform::fileExists(file));
  EXPECT_FALSE(platform::dirExists(file));
  EXPECT_EQ(core::readWholeFile(file), "pirmas\r\n");
  core::writeFileAtomic(file, std::string("antras\0su nuliu", 15));
  EXPECT_EQ(core::readWholeFile(file), std::string("antras\0su nuliu", 15));
  core::writeFileAtomic(file, "");
  EXPECT_EQ(core::readWholeFile(file), "");

  ASSERT_TRUE(platform::makeFolders(dir + "/svs/gilus"));
  const auto entries = platform::listFolder(dir);
  ASSERT_EQ(entries.size(), 2u) << "no temporaries may be left behind";
  const auto byName = [&](const std::string& n) {
    return *std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.name == n; });
  };
  EXPECT_TRUE(byName("išsaugotas žaidimas.sav").isFile);
  EXPECT_TRUE(byName("svs").isDirectory);
  EXPECT_FALSE(byName("svs").isFile);

  EXPECT_TRUE(platform::removeFile(file));
  EXPECT_FALSE(platform::fileExists(file));
  EXPECT_FALSE(platform::removeFile(file));
}

TEST_F(LithuanianFolder, FailuresKeepTheOldFileAndNameThePath) {
  const std::string file = dir + "/rezultatai.us";
  core::writeFileAtomic(file, "senas");
  // A folder where the file should be: the write fails and nothing else changes.
  ASSERT_TRUE(platform::makeFolders(dir + "/aplankas"));
  EXPECT_THROW(core::writeFileAtomic(dir + "/aplankas", "x"), core::FileError);
  EXPECT_THROW(core::writeFileAtomic(dir + "/nėra/failas.us", "x"), core::FileError);
  EXPECT_EQ(core::readWholeFile(file), "senas");
  EXPECT_EQ(platform::listFolder(dir).size(), 2u);

  try {
    core::readWholeFile(dir + "/trūksta.kls");
    FAIL() << "a missing file was read";
  } catch (const core::FileError& e) {
    // The message is code page 1257 and names the file as the player knows it.
    EXPECT_NE(std::string(e.what()).find(core::pathForMessage(dir + "/trūksta.kls")), std::string::npos) << e.what();
  }
  EXPECT_THROW(core::readWholeFile(dir), core::FileError);  // a folder is not a file
  EXPECT_FALSE(core::tryReadFile(dir + "/aplankas").has_value());
}

// Only the lines a format can use are read: counted, cut, with every kind of line break.
TEST_F(LithuanianFolder, BoundedLinesAndSizeWithoutReading) {
  const std::string file = dir + "/klausimai ąčę.kls";
  core::writeFileAtomic(file, "pirma\r\nantra ilga eilutė\rtrečia\n\nketvirta");
  EXPECT_EQ(core::readFileLines(file, 100, 100),
            (std::vector<std::string>{"pirma", "antra ilga eilutė", "trečia", "", "ketvirta"}));
  EXPECT_EQ(core::readFileLines(file, 2, 5), (std::vector<std::string>{"pirma", "antra"}));
  EXPECT_TRUE(core::readFileLines(file, 0, 100).empty());
  EXPECT_EQ(core::fileSize(file), std::optional<std::uint64_t>(43));
  EXPECT_FALSE(core::fileSize(dir).has_value());  // a folder has no size of a file
  EXPECT_FALSE(core::fileSize(dir + "/nėra.avi").has_value());
  EXPECT_THROW(core::readFileLines(dir + "/nėra.kls", 10, 10), core::FileError);
  EXPECT_THROW(core::readFileLines(dir, 10, 10), core::FileError);
}

// A killed write's temporary goes; a running writer's and look-alikes stay.
TEST_F(LithuanianFolder, StaleTemporariesGoLiveOnesStay) {
  // Above every system's largest process id (and not a multiple of 4, as Windows ids are).
  const std::string dead = "2147483635", alive = std::to_string(PV_OWN_PID);
  const std::vector<std::string> stale = {"žaidimas.sav.tmp" + dead + "-7-0", "game.cfg.tmp" + dead + "-1-3"};
  const std::vector<std::string> kept = {"žaidimas.sav.tmp" + alive + "-7-1", "žaidimas.sav.tmp" + dead + "-7",
                                         "kitas.sav.tmp" + dead + "-1-0"};
  for (const auto& n : stale) core::writeFileAtomic(dir + "/" + n, "x");
  for (const auto& n : kept) core::writeFileAtomic(dir + "/" + n, "k");
  ASSERT_TRUE(platform::makeFolders(dir + "/game.cfg.tmp" + dead + "-9-9"));  // not a file of ours
  EXPECT_EQ(core::removeStaleTemporaries(dir, {"žaidimas.sav", "game.cfg"}), 2);
  for (const auto& n : stale) EXPECT_FALSE(platform::fileExists(dir + "/" + n)) << n;
  for (const auto& n : kept) EXPECT_TRUE(platform::fileExists(dir + "/" + n)) << n;
  EXPECT_TRUE(platform::dirExists(dir + "/game.cfg.tmp" + dead + "-9-9"));
  EXPECT_EQ(core::removeStaleTemporaries(dir), 1);  // every name
  EXPECT_FALSE(platform::fileExists(dir + "/kitas.sav.tmp" + dead + "-1-0"));
  EXPECT_EQ(core::removeStaleTemporaries(dir + "/nėra"), 0);
}

TEST(PlatformPaths, DamagedNamesNeverReachAnotherFile) {
  // Invalid UTF-8 and an embedded NUL are refused rather than shortened to another name.
  EXPECT_FALSE(platform::fileExists(std::string("\xff\xfe", 2)));
  EXPECT_TRUE(platform::listFolder(std::string("a\0b", 3)).empty());
  EXPECT_FALSE(platform::makeFolders(""));
  EXPECT_TRUE(platform::listFolder(tempRoot() + "/nėra tokio aplanko 7f3a").empty());
}

// Paths in messages: the game's '/' joins and a current folder written with '\\' meet in one
// path; it is shown with the system's separator alone.
TEST(PlatformPaths, MessagesShowOneSeparatorTheSystems) {
  struct Case {
    const char* path;
    const char* windows;
    const char* posix;
  };
  const Case cases[] = {
      {"C:\\dmg\\bad-bmp/skins/Gintaras/logo.bmp", "C:\\dmg\\bad-bmp\\skins\\Gintaras\\logo.bmp",
       "C:\\dmg\\bad-bmp/skins/Gintaras/logo.bmp"},
      {"/home/ona//žaidimas///user/pl.us", "\\home\\ona\\žaidimas\\user\\pl.us", "/home/ona/žaidimas/user/pl.us"},
      {"\\\\server\\share/ProtoVartija/", "\\\\server\\share\\ProtoVartija\\", "\\\\server\\share/ProtoVartija/"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
#ifdef _WIN32
    EXPECT_EQ(platform::displayPath(c.path), c.windows) << c.path;
#else
    EXPECT_EQ(platform::displayPath(c.path), c.posix) << c.path;
#endif
  }
  // In the code page of the messages, with the Lithuanian letters.
#ifdef _WIN32
  const std::string shown = std::string("C:\\\xDE" "aidimai\\ProtoVartija\\pl.us");
#else
  const std::string shown = std::string("C:\\\xDE" "aidimai/ProtoVartija/pl.us");
#endif
  EXPECT_EQ(core::pathForMessage("C:\\Žaidimai/ProtoVartija//pl.us"), shown);
}

TEST(PlatformPaths, OwnPathAndCurrentFolderAreKnown) {
  EXPECT_FALSE(platform::currentDirectory().empty());
  const std::string own = platform::ownExecutablePath();
  ASSERT_FALSE(own.empty());
  EXPECT_TRUE(platform::fileExists(own)) << own;
}

}  // namespace
