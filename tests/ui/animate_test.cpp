// The animation control: opening clips, playing ranges on the manual clock, drawing frames.
#include "ui/animate.h"

#include <sys/stat.h>

#include <fstream>

#include "avi_writer.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

constexpr std::uint32_t kBack = 0x102030;  // the clip's background colour
constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

// Four 4 x 3 frames of 100 ms: the top-left pixel is the background, the rest one colour each.
std::string writeClip(const TempDir& dir, const std::string& name = "clip.avi") {
  avimaker::AviSource s;
  s.width = 4;
  s.height = 3;
  s.microSecondsPerFrame = 100000;
  s.palette = {kBack, kRed, kGreen, kBlue, 0xFFFFFF};
  for (std::uint8_t colour : {1, 2, 3, 4}) {
    std::vector<std::uint8_t> f(12, colour);
    f[0] = 0;
    s.frames.push_back(f);
  }
  const std::string path = dir / name;
  std::ofstream(path, std::ios::binary) << avimaker::encodeAvi(s, avimaker::AviFormat::Rle8);
  return path;
}

class AnimateTest : public UiTest {
 protected:
  AnimateTest() : form(makeForm("F", 40, 30)), anim(form.add<ui::Animate>("Animate1")) {
    form.colour = ui::rgb(0x11, 0x22, 0x33);
    anim.setBounds(10, 5, 40, 45);
    anim.borderWidth = 1;
    form.show();
  }
  // The picture's pixel at (x, y), past the margin.
  std::uint32_t shown(int x, int y) { return form.snapshot().at(anim.left + 1 + x, anim.top + 1 + y); }

  TempDir dir;
  ui::Form& form;
  ui::Animate& anim;
};

// A running clip costs only its own rectangle at each new frame; the window around it is not
// repainted, and a stopped clip costs nothing.
TEST_F(AnimateTest, ANewFrameRepaintsOnlyTheClip) {
  ASSERT_TRUE(anim.open(writeClip(dir)));
  ASSERT_TRUE(anim.play(1, 4, true));
  app->advance(0);
  app->resetPaintStats();
  app->advance(50);
  EXPECT_EQ(app->paintStats().pixels, 0u) << "painted without a new frame";
  for (int i = 0; i < 4; ++i) app->advance(i == 0 ? 50 : 100);  // four frames, each painted
  EXPECT_EQ(app->paintStats().wholeWindows, 0u);
  EXPECT_EQ(app->paintStats().rectangles, 4u);
  EXPECT_EQ(app->paintStats().pixels, 4u * static_cast<std::uint64_t>(anim.width * anim.height));
  EXPECT_EQ(shown(1, 1), kRed);  // and the picture is the new frame's
  anim.stop();
  app->resetPaintStats();
  app->advance(1000);
  EXPECT_EQ(app->paintStats().pixels, 0u);
}

TEST_F(AnimateTest, OpeningSizesToTheFramesAndShowsTheFirst) {
  ASSERT_TRUE(anim.open(writeClip(dir))) << anim.openError();
  EXPECT_EQ(anim.fileName, dir / "clip.avi");
  EXPECT_EQ(anim.width, 6);  // 4 + 2 * border
  EXPECT_EQ(anim.height, 5);
  EXPECT_EQ(anim.frameCount(), 4);
  EXPECT_EQ(anim.currentFrame(), 1);
  EXPECT_FALSE(anim.active());
  EXPECT_EQ(shown(1, 1), kRed);
  EXPECT_EQ(shown(3, 2), kRed);
}

TEST_F(AnimateTest, PlaysARangeOverAndOverAtTheClipsRate) {
  ASSERT_TRUE(anim.open(writeClip(dir)));
  ASSERT_TRUE(anim.play(2, 3, true));
  EXPECT_TRUE(anim.active());
  EXPECT_EQ(anim.interval(), 100);
  EXPECT_EQ(shown(1, 1), kGreen);
  std::vector<std::uint32_t> seen;
  for (int i = 0; i < 4; ++i) {
    app->advance(99);
    EXPECT_EQ(shown(1, 1), seen.empty() ? kGreen : seen.back()) << "moved before its time";
    app->advance(1);
    seen.push_back(shown(1, 1));
  }
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{kBlue, kGreen, kBlue, kGreen}));

  anim.stop();
  EXPECT_FALSE(anim.active());
  app->advance(1000);
  EXPECT_EQ(anim.currentFrame(), 2);  // stays where it stopped
}

TEST_F(AnimateTest, OnceStopsOnTheLastFrameAndRangesAreClamped) {
  ASSERT_TRUE(anim.open(writeClip(dir)));
  ASSERT_TRUE(anim.play(1, 39, false));  // the clip has four frames
  app->advance(1000);
  EXPECT_FALSE(anim.active());
  EXPECT_EQ(anim.currentFrame(), 4);
  EXPECT_EQ(shown(1, 1), 0xFFFFFFu);
  // Ranges with no frame change nothing.
  EXPECT_FALSE(anim.play(0, 3, true));
  EXPECT_FALSE(anim.play(5, 9, true));
  EXPECT_FALSE(anim.play(3, 2, true));
  EXPECT_EQ(anim.currentFrame(), 4);
  // A one-frame range shows that frame and needs no timer.
  EXPECT_TRUE(anim.play(2, 2, true));
  EXPECT_EQ(anim.currentFrame(), 2);
  EXPECT_FALSE(anim.active());
}

TEST_F(AnimateTest, TheBackgroundColourShowsWhatLiesBeneath) {
  ASSERT_TRUE(anim.open(writeClip(dir)));
  EXPECT_EQ(shown(0, 0), 0x112233u);  // the form's colour
  anim.transparent = false;
  EXPECT_EQ(shown(0, 0), kBack);
}

TEST_F(AnimateTest, MissingDamagedAndUnreadableFilesOpenNothing) {
  const std::string good = writeClip(dir);
  std::string damaged;
  {
    std::ifstream in(good, std::ios::binary);
    damaged.assign(std::istreambuf_iterator<char>(in), {});
  }
  damaged.resize(damaged.size() / 2);
  std::ofstream(dir / "cut.avi", std::ios::binary) << damaged;
  std::ofstream(dir / "text.avi") << "not a clip";
  std::filesystem::create_directory(dir / "folder.avi");
  ::mkfifo((dir / "pipe.avi").c_str(), 0600);  // reading it would wait for ever

  for (const std::string name : {"none.avi", "cut.avi", "text.avi", "folder.avi", "pipe.avi"}) {
    ASSERT_TRUE(anim.open(good));
    ASSERT_TRUE(anim.play(1, 4, true));
    EXPECT_FALSE(anim.open(dir / name)) << name;
    EXPECT_FALSE(anim.openError().empty()) << name;
    EXPECT_FALSE(anim.active()) << name;
    EXPECT_EQ(anim.frameCount(), 0);
    EXPECT_EQ(anim.currentFrame(), 0);
    EXPECT_TRUE(anim.fileName.empty());
    EXPECT_FALSE(anim.play(1, 39, true));
    EXPECT_EQ(shown(1, 1), 0x112233u) << name;  // draws nothing
  }
}

}  // namespace
}  // namespace uitest
