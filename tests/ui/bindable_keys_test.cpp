// Every key that can be bound in the options window must be one the toolkit can report.
#include <SDL.h>
#include <gtest/gtest.h>

#include <set>

#include "core/key_names.h"
#include "ui/ui.h"

namespace {

TEST(BindableKeys, EveryNamedKeyComesFromSomeKeyboardKey) {
  std::set<int> reachable;
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
    for (bool numLock : {false, true}) {
      // The layout's own keycode matters only for letters, which the scancode covers too.
      reachable.insert(ui::virtualKeyFromSdl(SDLK_UNKNOWN, sc, numLock));
    }
  }
  for (const auto& [code, name] : core::KeyNames()) EXPECT_TRUE(reachable.count(code)) << name << " (" << code << ")";
}

}  // namespace
