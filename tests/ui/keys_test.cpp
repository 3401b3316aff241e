// The SDL key to virtual-key table.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "ui/ui.h"

namespace {

struct KeyCase {
  SDL_Keycode sym;
  SDL_Scancode scan;
  bool numLock;
  int vk;
};

TEST(VirtualKeys, KeysGiveTheVirtualKeyCodesTheKeyBindingsStore) {
  const std::vector<KeyCase> cases = {
      {SDLK_0, SDL_SCANCODE_0, false, 48},
      {SDLK_9, SDL_SCANCODE_9, false, 57},
      {SDLK_a, SDL_SCANCODE_A, false, 65},
      {SDLK_z, SDL_SCANCODE_Z, false, 90},
      {SDLK_t, SDL_SCANCODE_T, true, 84},
      // A Lithuanian digit row types letters but keeps the digit codes.
      {0x105, SDL_SCANCODE_1, false, 49},
      // A layout whose key at Q types 'a' gives A, as the layout says.
      {SDLK_a, SDL_SCANCODE_Q, false, 65},
      {SDLK_KP_0, SDL_SCANCODE_KP_0, true, 96},
      {SDLK_KP_9, SDL_SCANCODE_KP_9, true, 105},
      {SDLK_KP_0, SDL_SCANCODE_KP_0, false, 45},
      {SDLK_KP_1, SDL_SCANCODE_KP_1, false, 35},
      {SDLK_KP_2, SDL_SCANCODE_KP_2, false, 40},
      {SDLK_KP_3, SDL_SCANCODE_KP_3, false, 34},
      {SDLK_KP_4, SDL_SCANCODE_KP_4, false, 37},
      {SDLK_KP_5, SDL_SCANCODE_KP_5, false, 12},
      {SDLK_KP_6, SDL_SCANCODE_KP_6, false, 39},
      {SDLK_KP_7, SDL_SCANCODE_KP_7, false, 36},
      {SDLK_KP_8, SDL_SCANCODE_KP_8, false, 38},
      {SDLK_KP_9, SDL_SCANCODE_KP_9, false, 33},
      {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, true, 110},
      {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, false, 46},
      {SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, false, 106},
      {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, false, 107},
      {SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, false, 109},
      {SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, false, 111},
      {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, false, 13},
      {SDLK_F1, SDL_SCANCODE_F1, false, 112},
      {SDLK_F12, SDL_SCANCODE_F12, false, 123},
      {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, false, 8},
      {SDLK_RETURN, SDL_SCANCODE_RETURN, false, 13},
      {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, false, 16},
      {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, false, 16},
      {SDLK_RCTRL, SDL_SCANCODE_RCTRL, false, 17},
      {SDLK_LALT, SDL_SCANCODE_LALT, false, 18},
      {SDLK_PAUSE, SDL_SCANCODE_PAUSE, false, 19},
      {SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, false, 20},
      {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, false, 27},
      {SDLK_SPACE, SDL_SCANCODE_SPACE, false, 32},
      {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, false, 33},
      {SDLK_DOWN, SDL_SCANCODE_DOWN, false, 40},
      {SDLK_INSERT, SDL_SCANCODE_INSERT, false, 45},
      {SDLK_DELETE, SDL_SCANCODE_DELETE, false, 46},
      {SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, false, 144},
      {SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK, false, 145},
      {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, false, 186},
      {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, false, 192},
      {SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, false, 219},
      {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, false, 222},
      {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, false, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ui::virtualKeyFromSdl(c.sym, c.scan, c.numLock), c.vk)
        << SDL_GetScancodeName(c.scan) << (c.numLock ? " with" : " without") << " Num Lock";
  }
}

}  // namespace
