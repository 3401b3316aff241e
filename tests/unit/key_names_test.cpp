#include "core/key_names.h"

#include <gtest/gtest.h>

#include "core/files.h"
#include "temp_dir.h"

using namespace core;

TEST(KeyNames, TheNinetyFiveNamedKeys) {
  const auto& names = KeyNames();
  ASSERT_EQ(names.size(), 95u);
  for (std::size_t i = 1; i < names.size(); ++i) EXPECT_LT(names[i - 1].first, names[i].first);
  for (const auto& [code, name] : names) {
    EXPECT_EQ(KeyNameOf(code), name);
    EXPECT_EQ(KeyCodeOf(name), code);
  }
  const std::pair<int, const char*> spots[] = {
      {8, "BackSpace"}, {13, "Enter"},     {27, "esc"},         {32, "Space"},      {40, "DownArrow"},
      {46, "Delete"},   {48, "0"},         {57, "9"},           {65, "A"},          {90, "Z"},
      {96, "mini: 0"},  {105, "mini: 9"},  {106, "mini: *"},    {111, "mini: /"},   {112, "F1"},
      {123, "F12"},     {144, "Num Lock"}, {145, "Scroll Lock"}, {186, ";"},        {192, "`"},
      {220, "\\"},      {222, "'"},        {108, ""},           {0, ""},            {9, ""},
      {124, ""},        {255, ""},         {-1, ""},
  };
  for (auto [code, name] : spots) EXPECT_EQ(KeyNameOf(code), name) << code;
  EXPECT_EQ(KeyCodeOf(""), 0);
  EXPECT_EQ(KeyCodeOf("a"), 0);
  EXPECT_EQ(KeyCodeOf("Esc"), 0);
}

TEST(KeyConfig, SaveWritesEightLinesAndLoadReadsThemBack) {
  testutil::TempDir dir;
  std::string p = dir.file("key.cfg");
  auto none = LoadKeyConfig(p);
  EXPECT_FALSE(none.exists);
  EXPECT_TRUE(none.error.empty());
  for (const auto& c : none.codes) EXPECT_FALSE(c);

  SaveKeyConfig(p, kDefaultKeyCodes);
  EXPECT_EQ(readWholeFile(p),
            "# Faila \"key.cfg\" sugeneravo ProtoVartija\r\n"
            "# Prasome zemiau esanciose eilutese nieko nekeisti.\r\n"
            "# Ivykdzius pakeitimus, zaidimas gali neveikti\r\n"
            "49\r\n50\r\n51\r\n84\r\n78\r\n");
  auto loaded = LoadKeyConfig(p);
  EXPECT_TRUE(loaded.exists);
  EXPECT_TRUE(loaded.error.empty()) << loaded.error;
  for (int k = 0; k < 5; ++k) EXPECT_EQ(loaded.codes[k], kDefaultKeyCodes[k]);
}

TEST(KeyConfig, FaultsKeepTheCodesReadBefore) {
  testutil::TempDir dir;
  struct Case {
    std::string text;
    int readBefore;
    const char* inError;
  };
  const std::string head = "a\nb\nc\n";
  const Case cases[] = {
      {head + "49\n50\n51\n", 3, "rasta 6"},
      {"", 0, "rasta 0"},
      {head + "49\nx\n51\n84\n78\n", 1, ", 5 "},
      {head + "49\n50\n\n84\n78\n", 2, ", 6 "},
      {head + "49\n50\n51\n84\n99999999999\n", 4, ", 8 "},
  };
  for (const auto& c : cases) {
    auto r = LoadKeyConfig(dir.write("key.cfg", c.text));
    EXPECT_TRUE(r.exists);
    EXPECT_NE(r.error.find(c.inError), std::string::npos) << r.error;
    for (int k = 0; k < 5; ++k) EXPECT_EQ(r.codes[k].has_value(), k < c.readBefore) << c.text << k;
  }
  // A code without a name stays in force; the rest of the file is read as it is.
  auto r = LoadKeyConfig(dir.write("key.cfg", head + "300\n-2\n+51\n0\n78\r\nextra\n"));
  EXPECT_TRUE(r.error.empty()) << r.error;
  EXPECT_EQ(r.codes[0], 300);
  EXPECT_EQ(r.codes[1], -2);
  EXPECT_EQ(r.codes[2], 51);
  EXPECT_EQ(r.codes[3], 0);
}
