#include "core/game_config.h"

#include <gtest/gtest.h>

#include "core/cp1257.h"
#include "core/files.h"
#include "temp_dir.h"

using namespace core;

namespace {

// The three writers, as their windows call the shared rewrite.
void optionsWriter(const std::string& p, bool fades, bool letters) {
  RewriteGameConfig(p, {"alphablend", "lt"}, {fades ? "alphablend=1" : "alphablend=0", letters ? "lt=1" : "lt=0"});
}
void skinWriter(const std::string& p, const std::string& name) { RewriteGameConfig(p, {"skin"}, {"skin=" + name}); }

}  // namespace

TEST(GameConfig, ReadingCases) {
  struct Case {
    const char* name;
    std::string text;
    int alpha, notice;
    std::string skin;
    int letters;
  };
  const Case cases[] = {
      {"installed file", "rodyti_lnt=0\r\nskin=ProtoVartija\r\nalphablend=0\r\n", 0, 0, "ProtoVartija", 5},
      {"empty file", "", 0, 1, "ProtoVartija", 5},
      {"later key wins", "skin=A\r\nskin=B\r\n", 0, 1, "B", 5},
      {"capital key ignored", "Alphablend=1\r\n", 0, 1, "ProtoVartija", 5},
      {"separator not examined", "alphablend:1\nlt_0\n", 1, 1, "ProtoVartija", 0},
      {"one value character", "alphablend=10\rrodyti_lnt=19\r", 1, 1, "ProtoVartija", 5},
      {"empty skin", "skin=\r\n", 0, 1, "", 5},
      {"bare skin key", "skin\r\n", 0, 1, "", 5},
      {"other lines ignored", "# komentaras\r\n\r\nzzz=1\r\nlt=0", 0, 1, "ProtoVartija", 0},
      {"skin keeps spaces", "skin=Mano skin \r\n", 0, 1, "Mano skin ", 5},
  };
  testutil::TempDir dir;
  for (const auto& c : cases) {
    std::string p = dir.write("game.cfg", c.text);
    GameConfig cfg{7, 7, "old", 5};  // the reader resets the first three, never the letters
    ReadGameConfig(p, cfg);
    EXPECT_EQ(cfg.alphaBlendOn, c.alpha) << c.name;
    EXPECT_EQ(cfg.exhaustedNoticeOff, c.notice) << c.name;
    EXPECT_EQ(cfg.skinName, c.skin) << c.name;
    EXPECT_EQ(cfg.lettersOn, c.letters) << c.name;
  }
}

TEST(GameConfig, BadValueStopsKeepingWhatWasReadBefore) {
  testutil::TempDir dir;
  struct Case {
    std::string text;
    int alpha;
  };
  const Case cases[] = {
      {"alphablend=1\r\nlt\r\nskin=X\r\n", 1},   // nothing after the key
      {"alphablend=1\r\nlt=\r\nskin=X\r\n", 1},  // separator but no value
      {"alphablend=1\r\nlt=y\r\nskin=X\r\n", 1}, // not a digit
  };
  for (const auto& c : cases) {
    std::string p = dir.write("game.cfg", c.text);
    GameConfig cfg;
    try {
      ReadGameConfig(p, cfg);
      ADD_FAILURE() << c.text;
    } catch (const ConfigError& e) {
      EXPECT_NE(std::string(e.what()).find(", 2 eilut"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(p), std::string::npos) << e.what();
    }
    EXPECT_EQ(cfg.alphaBlendOn, c.alpha);
    EXPECT_EQ(cfg.skinName, "ProtoVartija");  // the line after the fault was never reached
  }
  GameConfig cfg;
  EXPECT_THROW(ReadGameConfig(dir.write("game.cfg", "rodyti_lnt=-1"), cfg), ConfigError);
}

TEST(GameConfig, WritersMoveTheirKeysToTheEnd) {
  testutil::TempDir dir;
  std::string p = dir.write("game.cfg", "rodyti_lnt=0\r\nskin=ProtoVartija\r\nalphablend=0\r\n");
  optionsWriter(p, true, true);
  EXPECT_EQ(readWholeFile(p), "rodyti_lnt=0\r\nskin=ProtoVartija\r\nalphablend=1\r\nlt=1\r\n");
  skinWriter(p, "Ruduo");
  EXPECT_EQ(readWholeFile(p), "rodyti_lnt=0\r\nalphablend=1\r\nlt=1\r\nskin=Ruduo\r\n");
  RewriteGameConfig(p, {"rodyti_lnt"}, {"rodyti_lnt=1"});
  EXPECT_EQ(readWholeFile(p), "alphablend=1\r\nlt=1\r\nskin=Ruduo\r\nrodyti_lnt=1\r\n");
}

TEST(GameConfig, WritersDropEveryLineWithTheirPrefixAndKeepTheRest) {
  testutil::TempDir dir;
  std::string p = dir.write("game.cfg", "skin=A\nAlphablend=1\n# mano\nltx\nskin=B\nlt=0\r\n\r\nalphablend=1");
  optionsWriter(p, false, true);
  EXPECT_EQ(readWholeFile(p), "skin=A\r\nAlphablend=1\r\n# mano\r\nskin=B\r\n\r\nalphablend=0\r\nlt=1\r\n");
  skinWriter(p, "C");
  EXPECT_EQ(readWholeFile(p), "Alphablend=1\r\n# mano\r\n\r\nalphablend=0\r\nlt=1\r\nskin=C\r\n");
  GameConfig cfg;
  ReadGameConfig(p, cfg);
  EXPECT_EQ(cfg.skinName, "C");
  EXPECT_EQ(cfg.alphaBlendOn, 0);
}

TEST(GameConfig, MissingFileIsAFileErrorAndWritersCreateNothing) {
  testutil::TempDir dir;
  GameConfig cfg;
  EXPECT_THROW(ReadGameConfig(dir.file("game.cfg"), cfg), FileError);
  EXPECT_THROW(skinWriter(dir.file("game.cfg"), "X"), FileError);
  EXPECT_FALSE(fileExists(dir.file("game.cfg")));
}

TEST(GameConfig, ScaleLineReadsZeroToThreeAndAnythingElseAsAutomatic) {
  struct Case {
    std::string text;
    int scale;
  };
  const Case cases[] = {
      {"mastelis=2\r\n", 2},
      {"mastelis=3", 3},
      {"mastelis=0\r\n", 0},
      {"mastelis=1\r\nmastelis=3\r\n", 3},  // the later line wins
      {"mastelis:2\r\n", 2},                // the separator is not examined, as for every key
      {"mastelis=4\r\n", 0},
      {"mastelis=\r\n", 0},
      {"mastelis\r\n", 0},
      {"mastelis=-1\r\n", 0},
      {"mastelis=99999999999999999999\r\n", 0},
      {"mastelis=2x\r\n", 0},
      {"mastelis= 2\r\n", 0},
      {"Mastelis=2\r\n", 0},
      {"alphablend=1\r\n", 0},  // no line: automatic
  };
  testutil::TempDir dir;
  for (const auto& c : cases) {
    GameConfig cfg;
    cfg.scale = 2;  // the reader resets it
    EXPECT_NO_THROW(ReadGameConfig(dir.write("game.cfg", c.text), cfg)) << c.text;
    EXPECT_EQ(cfg.scale, c.scale) << c.text;
  }
}

TEST(GameConfig, ScaleLineRoundTripsAndEveryOtherWriterKeepsIt) {
  testutil::TempDir dir;
  std::string p = dir.write("game.cfg", "rodyti_lnt=0\r\nmastelis=2\r\nskin=ProtoVartija\r\nalphablend=0\r\n");
  optionsWriter(p, true, false);
  skinWriter(p, "Ruduo");
  RewriteGameConfig(p, {"rodyti_lnt"}, {"rodyti_lnt=1"});
  EXPECT_EQ(readWholeFile(p), "mastelis=2\r\nalphablend=1\r\nlt=0\r\nskin=Ruduo\r\nrodyti_lnt=1\r\n");
  // The scale's own writer moves its single line to the end.
  RewriteGameConfig(p, {kScaleKey}, {ScaleLine(3)});
  EXPECT_EQ(readWholeFile(p), "alphablend=1\r\nlt=0\r\nskin=Ruduo\r\nrodyti_lnt=1\r\nmastelis=3\r\n");
  GameConfig cfg;
  ReadGameConfig(p, cfg);
  EXPECT_EQ(cfg.scale, 3);
  EXPECT_EQ(cfg.skinName, "Ruduo");
  EXPECT_EQ(cfg.lettersOn, 0);
}
// A value with a line break would become settings of its own; nothing is written then.
TEST(GameConfig, WritersRefuseAValueWithALineBreak) {
  testutil::TempDir dir;
  const std::string p = dir.write("game.cfg", "skin=ProtoVartija\r\nlt=1\r\n");
  for (const std::string name : {"x\nlt=0", "y\ralphablend=1"}) {
    EXPECT_THROW(skinWriter(p, name), ConfigError) << name;
    EXPECT_EQ(readWholeFile(p), "skin=ProtoVartija\r\nlt=1\r\n");
  }
}

// A game.cfg grown past the rewrite bound is read as far as settings go and never rewritten:
// the writer says so and the file stays whole.
// The writers append their keys after every kept line, however many there are: the next start
// reads them there.
TEST(GameConfig, WrittenKeysAreReadBackPastManyKeptLines) {
  testutil::TempDir dir;
  const std::string p = dir.write("game.cfg", "lt=1\r\n" + std::string(5000, '\n') + "rodyti_lnt=0\r\n");
  optionsWriter(p, true, false);
  skinWriter(p, "Ruduo");
  GameConfig cfg;
  ReadGameConfig(p, cfg);
  EXPECT_EQ(cfg.alphaBlendOn, 1);
  EXPECT_EQ(cfg.lettersOn, 0);
  EXPECT_EQ(cfg.exhaustedNoticeOff, 0);
  EXPECT_EQ(cfg.skinName, "Ruduo");
}

TEST(GameConfig, AFileTooLargeToRewriteIsReadButNotRewritten) {
  testutil::TempDir dir;
  const std::string text = "alphablend=1\r\n" + std::string(kRewriteBound, '\n') + "lt=0\r\n";
  const std::string p = dir.write("game.cfg", text);
  GameConfig cfg;
  ReadGameConfig(p, cfg);
  EXPECT_EQ(cfg.alphaBlendOn, 1);
  EXPECT_EQ(cfg.lettersOn, 1);  // past what is read
  try {
    skinWriter(p, "Kita");
    FAIL() << "rewritten";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find(cp("per didelis")), std::string::npos);
  }
  EXPECT_EQ(readWholeFile(p), text);
}
