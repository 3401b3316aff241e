/*
 * Pins the opening lines of the readme, then searches its joined text for strings that must occur,
 * one of them converted by cp() first.
 */
#include "core/readme.h"

#include <gtest/gtest.h>

#include "core/cp1257.h"

using namespace core;

TEST(Readme, TitleDateAndAddresses) {
  LineList r = ReadmeText();
  EXPECT_EQ(r.get(0), "ProtoVartija 2.04");
  EXPECT_EQ(r.get(1), "     2004 01 25");
  EXPECT_EQ(r.get(2), "");
  std::string all = r.text();
  for (const char* must : {PV_GAME_SITE, PV_AUTHOR_MAIL, "96 dpi", "0.10"})
    EXPECT_NE(all.find(must), std::string::npos) << must;
  EXPECT_NE(all.find(cp("Naujausią")), std::string::npos);  // stored in the game's code page
}
