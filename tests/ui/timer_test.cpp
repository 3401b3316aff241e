// Timers on the manual clock: interval semantics and firing order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/ui.h"
#include "ui_fixture.h"

namespace {

using uitest::UiTest;

class TimerTest : public UiTest {
 protected:
  std::vector<std::string> log;
  void record(ui::Timer& t, const std::string& name) {
    t.onTimer = [this, name] { log.push_back(name + "@" + std::to_string(app->now())); };
  }
};

TEST_F(TimerTest, FiresOncePerIntervalStepUntilStopped) {
  ui::Timer t(*app);
  record(t, "t");
  app->advance(100);
  EXPECT_TRUE(log.empty()) << "a new timer is stopped";
  t.setInterval(20);
  app->advance(70);
  EXPECT_EQ(log, (std::vector<std::string>{"t@120", "t@140", "t@160"}));
  t.setInterval(0);
  EXPECT_FALSE(t.running());
  app->advance(100);
  EXPECT_EQ(log.size(), 3u);
}

TEST_F(TimerTest, SameIntervalKeepsScheduleNewIntervalRestartsFromNow) {
  ui::Timer t(*app);
  record(t, "t");
  t.setInterval(50);
  app->advance(40);
  t.setInterval(50);  // a running timer is not restarted
  app->advance(10);
  EXPECT_EQ(log, (std::vector<std::string>{"t@50"}));
  app->advance(30);  // now 80
  t.setInterval(30);  // restarts from 80
  app->advance(30);
  EXPECT_EQ(log, (std::vector<std::string>{"t@50", "t@110"}));
}

TEST_F(TimerTest, DueOrderAcrossTimersAndChangesMadeByHandlers) {
  ui::Timer a(*app), b(*app), c(*app);
  record(a, "a");
  record(b, "b");
  c.onTimer = [&] {
    log.push_back("c@" + std::to_string(app->now()));
    a.setInterval(0);    // stops a before its tick at 30
    c.setInterval(100);  // and moves itself on
  };
  a.setInterval(15);
  b.setInterval(10);
  c.setInterval(25);
  app->advance(60);
  EXPECT_EQ(log, (std::vector<std::string>{"b@10", "a@15", "b@20", "c@25", "b@30", "b@40", "b@50", "b@60"}));
}

TEST_F(TimerTest, HandlerMayDestroyAnotherTimer) {
  ui::Timer killer(*app);
  auto victim = std::make_unique<ui::Timer>(*app);
  record(*victim, "victim");
  killer.onTimer = [&] { victim.reset(); };
  killer.setInterval(10);
  victim->setInterval(10);  // due at the same time; the older timer goes first
  app->advance(30);
  EXPECT_TRUE(log.empty());
}

TEST_F(TimerTest, ExceptionInTickShowsErrorAndTimerGoesOn) {
  ui::Timer t(*app);
  int ticks = 0;
  t.onTimer = [&] {
    ++ticks;
    throw std::runtime_error("tick failed");
  };
  t.setInterval(10);
  app->advance(20);
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(boxes, (std::vector<std::string>{"tick failed", "tick failed"}));
}

TEST(TimerRealClock, AdvanceNeedsManualClock) {
  ui::App::Options o;
  o.headless = true;
  ui::App app(o);
  EXPECT_THROW(app.advance(10), std::logic_error);
}

}  // namespace
