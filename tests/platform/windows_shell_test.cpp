// The shell services Diegiklis and the game use on Windows, on the real system (under wine in
// the tests): a shortcut written into a folder with Lithuanian letters reads back as written,
// fonts register for the session from such a folder, the desktop is found, and the fonts the
// game falls back on are files the system has.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>

#include "core/files.h"
#include "core/game_fonts.h"
#include "platform/platform.h"

namespace {

std::wstring wide(const std::string& s) {
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

// A fresh folder "…\Žaidėjas ąčę NNN" under TEMP, removed afterwards.
class LithuanianShellFolder : public ::testing::Test {
 protected:
  LithuanianShellFolder() {
    const char* t = std::getenv("TEMP");
    std::random_device rd;
    dir = std::string(t ? t : ".") + "\\Žaidėjas ąčę " + std::to_string(rd());
    EXPECT_TRUE(platform::makeFolders(dir)) << dir;
  }
  ~LithuanianShellFolder() override {
    for (const auto& e : platform::listFolder(dir)) platform::removeFile(dir + "\\" + e.name);
    platform::removeFolder(dir);
  }
  std::string dir;
};

TEST_F(LithuanianShellFolder, ShortcutReadsBackAsWritten) {
  platform::ShellSession session;
  ASSERT_TRUE(session.ok());
  platform::Shortcut link;
  link.target = dir + "\\ProtoVartija.exe";
  link.workingDir = dir + "\\";
  link.iconFile = link.target;
  link.iconIndex = 0;
  link.showCommand = SW_SHOWNORMAL;
  const std::string file = dir + "\\ProtoVartija.lnk";
  ASSERT_EQ(platform::writeShortcut(file, link), "");

  IShellLinkW* shellLink = nullptr;
  ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                         reinterpret_cast<void**>(&shellLink))));
  IPersistFile* persist = nullptr;
  ASSERT_TRUE(SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))));
  ASSERT_TRUE(SUCCEEDED(persist->Load(wide(file).c_str(), STGM_READ)));
  wchar_t buf[MAX_PATH * 2] = {};
  int iconIndex = -1, show = -1;
  WORD hotKey = 1;
  // The target as the shell resolves it: through the item list, which holds the names in
  // UTF-16 (the link's plain path field is in the ANSI code page, where "ė" has no place).
  PIDLIST_ABSOLUTE items = nullptr;
  ASSERT_TRUE(SUCCEEDED(shellLink->GetIDList(&items)) && items);
  EXPECT_TRUE(SHGetPathFromIDListW(items, buf));
  CoTaskMemFree(items);
  EXPECT_EQ(std::wstring(buf), wide(link.target));
  EXPECT_TRUE(SUCCEEDED(shellLink->GetWorkingDirectory(buf, MAX_PATH * 2)));
  EXPECT_EQ(std::wstring(buf), wide(link.workingDir));
  EXPECT_TRUE(SUCCEEDED(shellLink->GetIconLocation(buf, MAX_PATH * 2, &iconIndex)));
  EXPECT_EQ(std::wstring(buf), wide(link.iconFile));
  EXPECT_EQ(iconIndex, 0);
  EXPECT_TRUE(SUCCEEDED(shellLink->GetArguments(buf, MAX_PATH * 2)));
  EXPECT_EQ(std::wstring(buf), L"");
  EXPECT_TRUE(SUCCEEDED(shellLink->GetDescription(buf, MAX_PATH * 2)));
  EXPECT_EQ(std::wstring(buf), L"");
  EXPECT_TRUE(SUCCEEDED(shellLink->GetHotkey(&hotKey)));
  EXPECT_EQ(hotKey, 0);
  EXPECT_TRUE(SUCCEEDED(shellLink->GetShowCmd(&show)));
  EXPECT_EQ(show, SW_SHOWNORMAL);
  persist->Release();
  shellLink->Release();

  // A folder that is not there: told, nothing claimed.
  EXPECT_NE(platform::writeShortcut(dir + "\\nėra\\ProtoVartija.lnk", link), "");
}

TEST_F(LithuanianShellFolder, FontsRegisterForTheSessionOnlyWhenReadable) {
  const std::string font = std::string(PV_BUILD_DIR) + "/game/" + core::kGameFonts[0];
  ASSERT_TRUE(platform::fileExists(font)) << font;
  const std::string copy = dir + "\\šriftas.fon";
  core::writeFileAtomic(copy, platform::readWholeFile(font));
  EXPECT_TRUE(platform::registerFontForSession(copy, 2000));
  EXPECT_TRUE(RemoveFontResourceW(wide(copy).c_str()));
  EXPECT_FALSE(platform::registerFontForSession(dir + "\\nėra.fon", 2000));
  std::string notAFont = dir + "\\tekstas.fon";
  core::writeFileAtomic(notAFont, "ne šriftas");
  EXPECT_FALSE(platform::registerFontForSession(notAFont, 2000));
}

TEST(WindowsShell, TheDesktopIsFound) {
  const std::string desktop = platform::shellDesktopFolder();
  ASSERT_FALSE(desktop.empty());
  EXPECT_TRUE(platform::dirExists(desktop)) << desktop;
}

// With the game's own fonts missing the game draws with these: each one a file that is there,
// found through the system (wine's fonts folder is empty; its font list names the host's).
TEST(WindowsFonts, FallbacksAreFilesTheSystemHas) {
  for (const bool tahoma : {false, true}) {
    const std::vector<std::string> fonts = platform::fallbackFonts(tahoma);
    ASSERT_FALSE(fonts.empty());
    for (const std::string& f : fonts) EXPECT_TRUE(platform::fileExists(f)) << f;
    EXPECT_TRUE(std::any_of(fonts.begin(), fonts.end(), [](const std::string& f) { return !core::IsBitmapFontFile(f); }));
  }
}

// A Tahoma in the shell's fonts folder is the first choice for the Tahoma face.
TEST(WindowsFonts, TheFontsFolderComesFromTheShell) {
  wchar_t buf[MAX_PATH + 1] = {};
  ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_FONTS, nullptr, SHGFP_TYPE_CURRENT, buf)));
  const int n = WideCharToMultiByte(CP_UTF8, 0, buf, -1, nullptr, 0, nullptr, nullptr);
  std::string folder(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, buf, -1, folder.data(), n, nullptr, nullptr);
  const std::string placed = folder + "\\tahoma.ttf";
  const bool wasThere = platform::fileExists(placed);
  if (!wasThere) {
    ASSERT_TRUE(platform::makeFolders(folder));
    core::writeFileAtomic(placed, platform::readWholeFile(std::string(PV_BUILD_DIR) + "/game/" + core::kGameFonts[1]));
  }
  const std::vector<std::string> fonts = platform::fallbackFonts(true);
  if (!wasThere) platform::removeFile(placed);
  ASSERT_FALSE(fonts.empty());
  EXPECT_EQ(fonts.front(), placed);
}

}  // namespace
