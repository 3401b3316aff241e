// Modal loops, activation, close requests and the handler boundary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/ui.h"
#include "ui_fixture.h"

namespace {

using uitest::UiTest;

class ModalTest : public UiTest {
 protected:
  ModalTest() : main(makeForm("Main")), dialog(makeForm("Dialog")) {
    auto& yes = dialog.add<ui::Label>("Yes");
    yes.setBounds(10, 10, 40, 15);
    yes.onClick = [this] {
      dialog.modalResult = ui::mrYes;
    };
    auto& open = main.add<ui::Label>("Open");
    open.setBounds(10, 10, 40, 15);
    open.onClick = [this] {
      log.push_back("result " + std::to_string(dialog.showModal()));
    };
    main.onActivate = [this] { log.push_back("main active"); };
    dialog.onShow = [this] { log.push_back("dialog show"); };
    dialog.onActivate = [this] { log.push_back("dialog active"); };
    main.show();
    log.clear();
  }
  ui::Form& main;
  ui::Form& dialog;
  std::vector<std::string> log;
};

TEST_F(ModalTest, HookAnswersTheWindowAndCallerGetsResult) {
  app->onModalShown = [this](ui::Form& f) {
    EXPECT_EQ(&f, &dialog);
    EXPECT_TRUE(dialog.isModal());
    app->click(*dialog.find("Yes"));
  };
  app->click(*main.find("Open"));
  EXPECT_EQ(log, (std::vector<std::string>{"dialog show", "dialog active", "main active", "result 6"}));
  EXPECT_FALSE(dialog.visible());
  EXPECT_FALSE(dialog.isModal());
}

TEST_F(ModalTest, PostedInputIsProcessedByTheModalLoop) {
  app->post([this] { app->click(*dialog.find("Yes")); });
  app->click(*main.find("Open"));
  EXPECT_EQ(log.back(), "result 6");
}

TEST_F(ModalTest, CloseRequestEndsWithCancelUnlessRefused) {
  bool allow = false;
  dialog.onCloseQuery = [&] { return allow; };
  app->onModalShown = [&](ui::Form& f) {
    app->requestClose(f);  // refused: still open
    EXPECT_TRUE(f.visible());
    allow = true;
    app->requestClose(f);
  };
  app->click(*main.find("Open"));
  EXPECT_EQ(log.back(), "result 2");
}

TEST_F(ModalTest, NothingLeftToDoIsAStallNotAHang) {
  EXPECT_THROW(app->click(*main.find("Open")), ui::ModalStall);
  EXPECT_FALSE(dialog.visible());
  EXPECT_FALSE(dialog.isModal());
  // The main window takes input again afterwards.
  app->onModalShown = [this](ui::Form&) { app->click(*dialog.find("Yes")); };
  app->click(*main.find("Open"));
  EXPECT_EQ(log.back(), "result 6");
}

TEST_F(ModalTest, WindowsBehindTheModalOneRejectTestInput) {
  app->onModalShown = [this](ui::Form&) {
    EXPECT_THROW(app->click(*main.find("Open")), ui::UnreachableInput);
    EXPECT_THROW(app->keyDown(main, 13), ui::UnreachableInput);
    app->click(*dialog.find("Yes"));
  };
  app->click(*main.find("Open"));
  EXPECT_EQ(log.back(), "result 6");
}

TEST_F(ModalTest, NestedModalWindowsReturnInOrder) {
  ui::Form& inner = makeForm("Inner");
  auto& ok = inner.add<ui::Label>("Ok");
  ok.setBounds(0, 0, 10, 10);
  ok.onClick = [&] { inner.modalResult = ui::mrOk; };
  dialog.onShow = [&] { log.push_back("inner " + std::to_string(inner.showModal())); };
  app->onModalShown = [&](ui::Form& f) {
    if (&f == &inner) app->click(ok);
    else app->click(*dialog.find("Yes"));
  };
  app->click(*main.find("Open"));
  EXPECT_EQ(log, (std::vector<std::string>{"inner 1", "dialog active", "main active", "result 6"}));
}

TEST_F(ModalTest, ShowingAVisibleWindowModallyIsAnError) {
  dialog.show();
  auto& open = *main.find("Open");
  app->click(open);  // the handler's exception becomes the error box
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("modal"), std::string::npos);
}

TEST_F(ModalTest, DispatchShowsErrorsButLetsProgramEndThrough) {
  app->dispatch([] { throw std::runtime_error("Nepavyko"); });
  EXPECT_EQ(boxes, (std::vector<std::string>{"Nepavyko"}));
  EXPECT_THROW(app->dispatch([] { throw ui::ProgramEnd{3}; }), ui::ProgramEnd);
  app->dispatch([] { throw 42; });
  EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(ModalTest, HiddenFormHandsActivationBack) {
  dialog.show();
  EXPECT_EQ(log, (std::vector<std::string>{"dialog show", "dialog active"}));
  dialog.show();  // already shown and active: nothing again
  EXPECT_EQ(log.size(), 2u);
  dialog.hide();
  EXPECT_EQ(log.back(), "main active");
}

TEST_F(ModalTest, RunInManualModeDoesQueuedWorkAndReturns) {
  int runs = 0;
  app->post([&] { ++runs; });
  app->post([&] { ++runs; app->terminate(); });
  app->post([&] { ++runs; });
  app->run();
  EXPECT_EQ(runs, 2);
  EXPECT_TRUE(app->terminated());
}

}  // namespace
