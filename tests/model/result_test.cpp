// Where a finished game's result may go: the local table when it beats the lowest entry, the
// internet table only for a game played from its start, from 1321 points (compared above 321).
#include "model/result.h"

#include <gtest/gtest.h>

namespace {

TEST(ResultOffer, TheTableTakesAResultAboveItsLowestEntryElseTheInternetMayBeOffered) {
  const std::vector<core::BestEntry> table = {{5000, "Ona"}, {1400, "Jonas"}, {1400, "Rasa"}, {9000, "Ieva"}};
  struct Case {
    std::int32_t score;
    bool continued;
    int entry;
    bool askInternet;
  } cases[] = {
      {1401, false, 1, false},  // the first of the equal lowest gives way
      {1401, true, 1, false},   // a continued game still enters the local table
      {1400, false, -1, true},  // equal is not better
      {1321, false, -1, true},
      {1320, false, -1, false},
      {1400, true, -1, false},  // a continued game never goes to the internet
  };
  for (const Case& c : cases) {
    const model::ResultOffer o = model::OfferFor({1, c.score, c.score, c.continued}, table);
    EXPECT_EQ(o.entryIndex, c.entry) << c.score << " " << c.continued;
    EXPECT_EQ(o.askInternet, c.askInternet) << c.score << " " << c.continued;
  }
  EXPECT_EQ(model::OfferFor({1, 99999, 99999, false}, {}).entryIndex, -1);  // no table, no entry
}

TEST(ResultOffer, AnEntryMayBeComparedOnTheInternetAbove321Points) {
  EXPECT_FALSE(model::MayCompareOnInternet({1, 321, 321, false}));
  EXPECT_TRUE(model::MayCompareOnInternet({1, 322, 322, false}));
  EXPECT_FALSE(model::MayCompareOnInternet({1, 5000, 5000, true}));
}

}  // namespace
