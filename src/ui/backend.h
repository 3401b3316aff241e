// The toolkit's state behind App and Form: SDL windows, input routing, modal bookkeeping.
// Internal to src/ui.
#pragma once

#include <SDL.h>

#include <deque>
#include <functional>
#include <vector>

#include "ui/text_renderer.h"
#include "ui/ui.h"

namespace ui {

struct Form::Native {
  SDL_Window* window = nullptr;
  Uint32 windowId = 0;
  bool shaped = false;           // created as a shaped window
  bool shapeUnsupported = false; // the video driver has no shaped windows: plain window instead
  bool shapeSet = false;
  SDL_Surface* canvas = nullptr;  // the form's software surface at 1x, painted whole each frame
  SDL_Surface* enlarged = nullptr;  // the canvas at the window's scale, when it is needed apart
  // What the window was last given, so that only changes reach the window system: screen
  // pixels, the scale applied.
  int x = 0, y = 0, w = 0, h = 0;
  bool placed = false;
  std::string title;
  bool onTop = false;
  float opacity = -1.0f;
  std::vector<Uint8> keyMask;  // see-through pixels (at 1x) of the last shape given to the window
  // The part to repaint when nothing else changed (Form::invalidate); empty when none.
  SDL_Rect pending{0, 0, 0, 0};

  ~Native();
  void destroyWindow();
};

struct App::Backend {
  explicit Backend(const App::Options& options) : text(options.msSansSerifFiles, options.tahomaFiles) {}

  bool video = false;  // real windows can be made
  int scale = 1;       // every window's, see App::scale
  bool ctrl = false;   // Ctrl held with the key being handled
  int pressedByKey = 0;  // the key that last pressed a window's button: its release is spent
  detail::TextRenderer text;
  Uint32 wakeEvent = 0;
  std::deque<std::function<void()>> posted;
  bool dirty = true;          // every window is repainted whole
  bool partlyDirty = false;   // some window has a pending rectangle
  App::PaintStats stats;

  // Mouse: the control that took the last press keeps the mouse until its button is up.
  Control* pressed = nullptr;
  int pressedButton = 0;
  bool pressClicks = false;
  // The control of the last left press: the window system counts a double click by time and
  // distance only, but a double click is two presses on the same control.
  const Control* lastLeftPress = nullptr;
  Form* downForm = nullptr;
  int downX = 0, downY = 0;
  // Window move by the mouse.
  Form* dragForm = nullptr;
  int dragButton = 0;
  int dragOffsetX = 0, dragOffsetY = 0;

  Form* active = nullptr;
  std::vector<Form*> activationOrder;  // oldest first
  struct ModalFrame {
    Form* form;
    std::vector<Form*> disabled;  // windows that were up when it opened
  };
  std::vector<ModalFrame> modalStack;
  std::vector<Form*> minimizedForms;
  bool minimized = false;

  SDL_Cursor* handCursor = nullptr;
  SDL_Cursor* arrowCursor = nullptr;
  Cursor shownCursor = Cursor::Arrow;
  bool textInput = false;
};

namespace detail {

// Division that rounds towards minus infinity, for positions left or above the screen.
constexpr int floorDiv(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The toolkit's internals reach the private parts of App, Form and Timer through here.
struct Access {
  static App::Backend& backend(App& app) { return *app.backend_; }
  static TextRenderer& text(App& app) { return app.backend_->text; }

  static Form* formOfWindow(App& app, Uint32 windowId);
  static bool disabledByModal(App& app, const Form& form);
  static void activate(App& app, Form* form);
  static void forgetForm(App& app, Form* form);

  // Input, shared by real events and the test functions.
  static void pointerMove(App& app, Form& form, int x, int y, Control* target);
  static void pointerDown(App& app, Form& form, int x, int y, int button, Control* target,
                          bool secondOfDouble = false);
  static void pointerUp(App& app, Form& form, int x, int y, int button, Control* target);
  static void wheel(App& app, Form& form, int x, int y, int lines);
  static void keyDown(App& app, Form& form, int vk);
  static void keyUp(App& app, Form& form, int vk);
  static void typeChar(App& app, Form& form, char ch);
  static void checkReachable(App& app, const Form& form, const Control* control, const char* what);

  static Form* keyboardForm(App& app, Uint32 windowId);
  static void handleEvent(App& app, const SDL_Event& e);  // one window-system event, by kind:
  static void windowEvent(App& app, const SDL_WindowEvent& e);
  static void mouseMotion(App& app, const SDL_MouseMotionEvent& e);
  static void mouseButton(App& app, const SDL_MouseButtonEvent& e);
  static void mouseWheel(App& app, const SDL_MouseWheelEvent& e);
  static void keyEvent(App& app, const SDL_KeyboardEvent& e);
  static void textInput(App& app, const SDL_TextInputEvent& e);
  static void raiseModal(App& app);  // the window in front, when a click or focus lands behind it
  static bool processOne(App& app);  // one posted action or window event; false when none
  static void waitAndHandle(App& app);
  static void fireDueTimers(App& app);
  static void modalLoop(App& app, Form& form);

  // Painting.
  // `region` (client coordinates) limits the painting; null paints everything.
  static void paintForm(App& app, const Form& form, SDL_Surface* surface, const SDL_Rect* region = nullptr);
  static void syncWindow(App& app, Form& form);
  static void placeWindow(App& app, Form& form);  // the real window to the form's position
  // Copies a 32-bit surface into one `scale` times its size, each pixel a scale x scale
  // block (clipped to dst). Both must share the red, green and blue masks.
  static void enlarge(SDL_Surface* src, SDL_Surface* dst, int scale);
  // The see-through pixels of a painted canvas, one byte per pixel, row by row.
  static std::vector<Uint8> keyMask(SDL_Surface* canvas, Colour key);
  static void present(App& app, Form& form);
  static void presentRect(App& app, Form& form, const SDL_Rect& region);
  static void runTimer(App& app, Timer& t);
  static void repaintAll(App& app);
  static void updateTextInput(App& app);
  static void setCursor(App& app, Cursor c);
};

}  // namespace detail
}  // namespace ui
