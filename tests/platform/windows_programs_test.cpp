// The built programs as Windows sees them (under wine in the tests): one version resource each,
// ours, read through the system's version calls, and an icon for the shell.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace {

std::wstring widePath(const std::string& s) {
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(), static_cast<int>(s.size()), w.data(), n);
  for (wchar_t& c : w)
    if (c == L'/') c = L'\\';
  return w;
}

struct Program {
  const char* path;
  const wchar_t* name;
  const wchar_t* description;
};

class BuiltProgram : public ::testing::TestWithParam<Program> {};

BOOL CALLBACK countLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR found) {
  reinterpret_cast<std::vector<WORD>*>(found)->push_back(language);
  return TRUE;
}
BOOL CALLBACK countName(HMODULE, LPCWSTR, LPWSTR, LONG_PTR count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

std::wstring versionString(const std::vector<char>& info, const std::wstring& key) {
  void* value = nullptr;
  UINT length = 0;
  const std::wstring query = L"\\StringFileInfo\\042704b0\\" + key;
  if (!VerQueryValueW(info.data(), query.c_str(), &value, &length) || !value) return L"(none)";
  return std::wstring(static_cast<const wchar_t*>(value));
}

TEST_P(BuiltProgram, CarriesOneVersionResourceOfOursAndAnIcon) {
  const Program& p = GetParam();
  const std::wstring exe = widePath(p.path);

  // In the file: one version resource, in Lithuanian, and at least one icon group.
  HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(module, nullptr) << p.path;
  int versions = 0, icons = 0;
  EnumResourceNamesW(module, MAKEINTRESOURCEW(16) /* RT_VERSION */, countName, reinterpret_cast<LONG_PTR>(&versions));
  EnumResourceNamesW(module, MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */, countName, reinterpret_cast<LONG_PTR>(&icons));
  std::vector<WORD> languages;
  EnumResourceLanguagesW(module, MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(1), countLanguage,
                         reinterpret_cast<LONG_PTR>(&languages));
  FreeLibrary(module);
  EXPECT_EQ(versions, 1);
  EXPECT_EQ(languages, std::vector<WORD>{0x0427});
  EXPECT_GE(icons, 1);
  EXPECT_GE(ExtractIconExW(exe.c_str(), -1, nullptr, nullptr, 0), 1u);  // as the shell finds it

  // What the system's version calls read: ours.
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, info.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed);
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00020004u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00020004u);
  EXPECT_EQ(versionString(info, L"ProductName"), L"ProtoVartija");
  EXPECT_EQ(versionString(info, L"CompanyName"), L"ProtoVartija");
  EXPECT_EQ(versionString(info, L"FileDescription"), p.description);
  EXPECT_EQ(versionString(info, L"FileVersion"), L"2.04");
  EXPECT_EQ(versionString(info, L"OriginalFilename"), std::wstring(p.name) + L".exe");
}

INSTANTIATE_TEST_SUITE_P(Programs, BuiltProgram,
                         ::testing::Values(Program{PV_GAME_EXE, L"ProtoVartija", L"ProtoVartija"},
                                           Program{PV_SETUP_EXE, L"Diegiklis", L"ProtoVartija - Konfig\u016bravimas"}),
                         [](const auto& param) { return std::string(param.index == 0 ? "Game" : "Setup"); });

}  // namespace
