// The player's page: readable colours and numbers as Lithuanian writes them.
#include <gtest/gtest.h>

#include "server/page.h"

using namespace server;

TEST(Page, EveryTextIsReadableOnItsBackground) {
  for (const auto& [text, background] : PageTextPairs())
    EXPECT_GE(ContrastRatio(text, background), 4.5) << std::hex << text << " on " << background;
  // The measure itself: black on white is 21:1, a colour on itself 1:1.
  EXPECT_NEAR(ContrastRatio(0x000000, 0xffffff), 21.0, 0.01);
  EXPECT_NEAR(ContrastRatio(0x0b324b, 0x0b324b), 1.0, 0.01);
  EXPECT_NEAR(ContrastRatio(0x9194a7, 0x0b324b), 4.45, 0.01);  // the menu grey alone is not enough
}

TEST(Page, PointsAreGroupedByThousands) {
  const std::string nb = "\u00a0";
  const std::vector<std::pair<std::int64_t, std::string>> cases = {
      {0, "0"}, {321, "321"}, {4321, "4" + nb + "321"}, {654321, "654" + nb + "321"},
      {7654321, "7" + nb + "654" + nb + "321"}, {749123458, "749" + nb + "123" + nb + "458"}};
  for (const auto& [n, text] : cases) EXPECT_EQ(GroupedNumber(n), text) << n;
}

TEST(Page, TheSearchEscapesTheNameAndLinksEachPlaceToItsPage) {
  const std::string page =
      RenderSearch("<b>Ona", {PlacedResult{StoredResult{1, 4321, "<b>Ona", 0}, 51}});
  EXPECT_NE(page.find("&lt;b&gt;Ona"), std::string::npos);
  EXPECT_EQ(page.find("<b>Ona"), std::string::npos);
  EXPECT_NE(page.find("<a href=\"/top.php?p=2\">51.</a>"), std::string::npos);
  EXPECT_NE(RenderSearch("Nėra", {}).find("įrašytų rezultatų nėra"), std::string::npos);
}
