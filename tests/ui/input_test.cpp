// Mouse and keyboard routing: hit testing, clicks, capture, window dragging, focus and typing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/backend.h"
#include "ui/ui.h"
#include "ui_fixture.h"

namespace {

using uitest::UiTest;

class InputTest : public UiTest {
 protected:
  InputTest() : form(makeForm("F", 300, 200)) {
    form.setPosition(100, 50);
    form.show();
  }
  ui::Label& label(const std::string& name, int l, int t, int w, int h) {
    auto& c = form.add<ui::Label>(name);
    c.autoSize = false;
    c.setBounds(l, t, w, h);
    c.onClick = [this, name] { log.push_back("click " + name); };
    c.onMouseDown = [this, name](int b, int x, int y) {
      log.push_back("down " + name + " " + std::to_string(b) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    c.onMouseUp = [this, name](int b, int x, int y) {
      log.push_back("up " + name + " " + std::to_string(b) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    c.onMouseMove = [this, name](int x, int y) {
      log.push_back("move " + name + " " + std::to_string(x) + "," + std::to_string(y));
    };
    return c;
  }
  ui::Form& form;
  std::vector<std::string> log;
};

// A control the mouse passes through.
class NeverHit : public ui::Control {
 public:
  using Control::Control;
  bool hitTestable() const override { return false; }
  void paint(ui::Canvas&) const override {}
};

TEST_F(InputTest, TopMostVisibleEnabledControlGetsTheMouse) {
  label("Back", 0, 0, 300, 200);
  auto& mid = label("Mid", 10, 10, 100, 50);
  auto& top = label("Top", 20, 20, 30, 20);
  form.add<NeverHit>("Data").setBounds(0, 0, 300, 200);  // never hit
  app->mouseMoveAt(form, 25, 25);
  top.visible = false;
  app->mouseMoveAt(form, 25, 26);
  mid.enabled = false;
  app->mouseMoveAt(form, 25, 27);
  EXPECT_EQ(log, (std::vector<std::string>{"move Top 5,5", "move Mid 15,16", "move Back 25,27"}));
  EXPECT_EQ(form.controlAt(25, 27), form.find("Back"));
  form.bringToFront(mid);
  mid.enabled = true;
  EXPECT_EQ(form.controlAt(25, 27), &mid);
}

TEST_F(InputTest, ClickNeedsPressAndReleaseOnTheSameControl) {
  label("A", 0, 0, 50, 50);
  label("B", 100, 0, 50, 50);
  app->mouseDownAt(form, 10, 10);
  app->mouseUpAt(form, 10, 12);
  EXPECT_EQ(log, (std::vector<std::string>{"down A 1 10,10", "click A", "up A 1 10,12"}));
  log.clear();
  // Released elsewhere: the pressing control keeps the mouse and gets the release, no click.
  app->mouseDownAt(form, 10, 10);
  app->mouseMoveAt(form, 110, 10);
  app->mouseUpAt(form, 110, 10);
  EXPECT_EQ(log, (std::vector<std::string>{"down A 1 10,10", "move A 110,10", "up A 1 110,10"}));
  log.clear();
  app->mouseDownAt(form, 110, 10, ui::mbRight);
  app->mouseUpAt(form, 110, 10, ui::mbRight);
  EXPECT_EQ(log, (std::vector<std::string>{"down B 3 10,10", "up B 3 10,10"}));
}

TEST_F(InputTest, SecondPressOfADoubleClickClicksOnlyACheckBox) {
  using ui::detail::Access;
  label("A", 0, 0, 50, 50);
  auto& box = form.add<ui::CheckBox>("Box");
  box.setBounds(0, 60, 100, 17);
  for (int y : {5, 65}) {
    for (bool second : {false, true}) {
      Access::pointerDown(*app, form, 5, y, ui::mbLeft, nullptr, second);
      Access::pointerUp(*app, form, 5, y, ui::mbLeft, nullptr);
    }
  }
  EXPECT_EQ(std::count(log.begin(), log.end(), "click A"), 1);
  EXPECT_FALSE(box.checked) << "toggled twice";
}

// The window system counts two quick presses close together as a double click wherever they
// land; two links side by side are two clicks.
TEST_F(InputTest, QuickPressesOnTwoControlsAreTwoClicks) {
  using ui::detail::Access;
  label("A", 0, 0, 50, 10);
  label("B", 0, 12, 50, 10);
  Access::pointerDown(*app, form, 5, 5, ui::mbLeft, nullptr, false);
  Access::pointerUp(*app, form, 5, 5, ui::mbLeft, nullptr);
  Access::pointerDown(*app, form, 5, 15, ui::mbLeft, nullptr, true);
  Access::pointerUp(*app, form, 5, 15, ui::mbLeft, nullptr);
  EXPECT_EQ(std::count(log.begin(), log.end(), "click A"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "click B"), 1);
}

TEST_F(InputTest, TestClickRunsTheRealPathAndRefusesHiddenControls) {
  auto& a = label("A", 10, 20, 40, 10);
  app->click(a);
  EXPECT_EQ(log, (std::vector<std::string>{"down A 1 20,5", "click A", "up A 1 20,5"}));
  a.visible = false;
  EXPECT_THROW(app->click(a), ui::UnreachableInput);
  a.visible = true;
  form.hide();
  EXPECT_THROW(app->click(a), ui::UnreachableInput);
}

TEST_F(InputTest, CheckBoxTogglesAndListBoxSelectsBeforeOnClick) {
  auto& box = form.add<ui::CheckBox>("Box");
  box.setBounds(0, 0, 100, 17);
  bool seen = false;
  box.onClick = [&] { seen = box.checked; };
  app->click(box);
  EXPECT_TRUE(seen);
  app->click(box);
  EXPECT_FALSE(box.checked);

  auto& list = form.add<ui::ListBox>("List");
  list.setBounds(0, 50, 100, 2 + 4 * 13);  // four rows
  for (const char* s : {"a", "b", "c", "d", "e", "f", "g"}) list.addItem(s);
  int clickedIndex = -2;
  list.onClick = [&] { clickedIndex = list.itemIndex; };
  app->mouseDownAt(form, 10, 50 + 1 + 13 * 2 + 5);
  app->mouseUpAt(form, 10, 50 + 1 + 13 * 2 + 5);
  EXPECT_EQ(clickedIndex, 2);
  // The wheel scrolls the rows under the pointer; a press selects by what is shown.
  app->mouseWheelAt(form, 10, 60, -1);
  EXPECT_EQ(list.topIndex, 3);
  app->mouseDownAt(form, 10, 50 + 1 + 5);
  app->mouseUpAt(form, 10, 50 + 1 + 5);
  EXPECT_EQ(clickedIndex, 3);
  app->mouseWheelAt(form, 10, 60, 5);
  EXPECT_EQ(list.topIndex, 0);
}

TEST_F(InputTest, MoveDragFollowsThePointerThenRunsOnMoved) {
  auto& banner = label("Banner", 0, 0, 300, 40);
  banner.onMouseDown = [&](int, int, int) { form.beginMoveDrag(); };
  int moved = 0;
  form.onMoved = [&] { ++moved; };
  app->mouseDownAt(form, 30, 10);
  app->mouseMoveAt(form, 40, 15);  // pointer at screen 140,65: the window follows by 10,5
  EXPECT_EQ(form.left, 110);
  EXPECT_EQ(form.top, 55);
  app->mouseMoveAt(form, 20, 10);  // relative to the moved window
  EXPECT_EQ(form.left, 100);
  EXPECT_EQ(form.top, 55);
  EXPECT_EQ(moved, 0);
  app->mouseUpAt(form, 20, 10);
  EXPECT_EQ(moved, 1);
  EXPECT_TRUE(log.empty()) << "a drag neither clicks nor releases on the control";
  app->mouseMoveAt(form, 50, 10);
  EXPECT_EQ(form.left, 100);
}

TEST_F(InputTest, KeysGoToTheFocusedEditThenTheForm) {
  std::vector<int> downs, ups;
  std::string pressed;
  form.onKeyDown = [&](int vk) { downs.push_back(vk); };
  form.onKeyUp = [&](int vk) { ups.push_back(vk); };
  form.onKeyPress = [&](char& ch) {
    pressed += ch;
    if (ch == '#') ch = 0;  // the form may swallow a character
  };
  auto& edit = form.add<ui::Edit>("E");
  edit.setBounds(0, 0, 100, 19);
  edit.maxLength = 4;
  // Only letters, backspace and Enter get through the field's own filter.
  edit.onKeyPress = [](char& ch) {
    if (!((ch >= 'a' && ch <= 'z') || ch == 8 || ch == 13)) ch = 0;
  };
  app->click(edit);
  EXPECT_EQ(form.focused(), &edit);
  for (char c : std::string("ab1#cdef")) app->typeChar(form, c);
  EXPECT_EQ(edit.text, "abcd");
  app->keyDown(form, 8);  // backspace arrives as a key and as the character 8
  app->keyUp(form, 8);
  EXPECT_EQ(edit.text, "abc");
  app->keyDown(form, 13);
  EXPECT_EQ(edit.text, "abc");
  EXPECT_EQ(downs, (std::vector<int>{8, 13}));
  EXPECT_EQ(ups, (std::vector<int>{8}));
  EXPECT_EQ(pressed, std::string("ab1#cdef\b\r"));
}

TEST_F(InputTest, FocusGivenByTheProgramSelectsTheWholeText) {
  auto& edit = form.add<ui::Edit>("E");
  edit.setBounds(0, 0, 100, 19);
  edit.text = "Zaidimas1";
  form.setFocus(&edit);
  EXPECT_TRUE(edit.allSelected);
  app->typeChar(form, 'x');
  EXPECT_EQ(edit.text, "x");
  edit.text = "abc";
  form.setFocus(nullptr);
  form.setFocus(&edit);
  app->keyDown(form, 8);
  EXPECT_EQ(edit.text, "");
  edit.text = "abc";
  form.setFocus(nullptr);
  app->click(edit);  // a click places the caret instead
  app->typeChar(form, 'd');
  EXPECT_EQ(edit.text, "abcd");
}

}  // namespace
