// The platform layer on the real system: special folders from the environment, starting
// programs, launchers.
#include "platform/platform.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

class TempHome : public ::testing::Test {
 protected:
  TempHome() {
    std::string tmpl = (fs::temp_directory_path() / "pv-platform-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
    home = tmpl;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
      const char* v = std::getenv(name);
      saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
  }
  ~TempHome() override {
    for (const auto& [name, value] : saved) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
    std::error_code ec;
    fs::remove_all(home, ec);
  }
  void writeUserDirs(const std::string& configDir, const std::string& content) {
    fs::create_directories(configDir);
    std::ofstream(configDir + "/user-dirs.dirs") << content;
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string home;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(TempHome, DesktopFromUserDirsWithHomeExpanded) {
  EXPECT_EQ(platform::desktopFolder(), "") << "no desktop folder at all";
  fs::create_directories(home + "/Desktop");
  EXPECT_EQ(platform::desktopFolder(), home + "/Desktop");
  fs::create_directories(home + "/Darbalaukis");
  writeUserDirs(home + "/.config",
                "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumentai\"\n"
                "XDG_DESKTOP_DIR=\"$HOME/Darbalaukis/\"\n");
  EXPECT_EQ(platform::desktopFolder(), home + "/Darbalaukis");
  // XDG_CONFIG_HOME moves the file; an absolute path is taken as it is.
  fs::create_directories(home + "/abs desk");
  writeUserDirs(home + "/cfg", "XDG_DESKTOP_DIR=\"" + home + "/abs desk\"\n");
  setenv("XDG_CONFIG_HOME", (home + "/cfg").c_str(), 1);
  EXPECT_EQ(platform::desktopFolder(), home + "/abs desk");
}

TEST_F(TempHome, DesktopFallsBackWhenTheNamedFolderIsMissingOrBogus) {
  fs::create_directories(home + "/Desktop");
  for (const char* line : {"XDG_DESKTOP_DIR=\"$HOME/nowhere\"", "XDG_DESKTOP_DIR=\"relative/dir\"",
                           "XDG_DESKTOP_DIR=\"$HOMEX\"", "XDG_DESKTOP_DIRECTORY=\"$HOME\""}) {
    writeUserDirs(home + "/.config", std::string(line) + "\n");
    EXPECT_EQ(platform::desktopFolder(), home + "/Desktop") << line;
  }
}

TEST_F(TempHome, UserFontFolder) {
  EXPECT_EQ(platform::userFontFolder(), home + "/.local/share/fonts");
  setenv("XDG_DATA_HOME", "/data/", 1);
  EXPECT_EQ(platform::userFontFolder(), "/data/fonts");
}

TEST_F(TempHome, FontsRegisterWhenReadable) {
  EXPECT_FALSE(platform::registerFont(home + "/missing.ttf"));
  EXPECT_FALSE(platform::registerFont(home));
  std::ofstream(home + "/f.ttf") << "x";
  EXPECT_TRUE(platform::registerFont(home + "/f.ttf"));
  platform::removeFont(home + "/f.ttf");
}

TEST_F(TempHome, StartProgramRunsABareNameFromTheWorkingFolderOnly) {
  const std::string dir = home + "/game dir";
  fs::create_directories(dir);
  {
    std::ofstream script(dir + "/ProtoVartija");
    script << "#!/bin/sh\npwd > started.txt\n";
  }
  chmod((dir + "/ProtoVartija").c_str(), 0755);
  ASSERT_TRUE(platform::startProgram("ProtoVartija", dir));
  const std::string marker = dir + "/started.txt";
  for (int i = 0; i < 200 && read(marker).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(read(marker), dir + "\n");
  EXPECT_FALSE(platform::startProgram("sh", dir)) << "never taken from the search path";
  EXPECT_FALSE(platform::startProgram("", dir));
}

TEST_F(TempHome, LauncherQuotesTheCommandAndRefusesLineBreaks) {
  const std::string path = home + "/ProtoVartija.desktop";
  ASSERT_TRUE(platform::writeLauncher(path, "ProtoVartija", "/opt/my \"game\"/$x%/ProtoVartija", "/opt/my game", ""));
  const std::string text = read(path);
  EXPECT_NE(text.find("Exec=\"/opt/my \\\\\"game\\\\\"/\\\\$x%%/ProtoVartija\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Path=/opt/my game\n"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR);
  EXPECT_FALSE(platform::writeLauncher(path, "x\nExec=evil", "/bin/true", "", ""));
  EXPECT_EQ(read(path), text) << "the refused launcher leaves the old file";
}

TEST(Platform, OwnPathAndCurrentFolder) {
  EXPECT_TRUE(fs::exists(platform::ownExecutablePath()));
  EXPECT_EQ(platform::currentDirectory(), fs::current_path().string());
}

}  // namespace
