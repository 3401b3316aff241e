// The application object: SDL set-up, the message loop, timers, modal loops, the error box,
// and the routing of mouse and keyboard input to forms and controls.
#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <iostream>

#include "core/cp1257.h"
#include "ui/backend.h"

namespace ui {

using detail::Access;

namespace {

std::string formLabel(const Form& f) { return f.name().empty() ? std::string("(form)") : f.name(); }

}  // namespace

// ---------------------------------------------------------------------------------------
// Timer

Timer::Timer(App& app) : app_(&app) { app.timers_.push_back(this); }

Timer::~Timer() {
  if (app_) std::erase(app_->timers_, this);
}

void Timer::setInterval(int ms) {
  if (ms < 0) ms = 0;
  if (ms == interval_) return;
  interval_ = ms;
  if (ms != 0 && app_) due_ = app_->now() + static_cast<std::uint64_t>(ms);
}

// ---------------------------------------------------------------------------------------
// App

namespace {

// SDL takes its offscreen driver when no display answers: windows that nobody can see, and a
// program that seems never to start. A busy display may answer only a moment later (a loaded
// machine's X server misses a connection now and then), so it is asked again for a while; an
// invisible driver is only ever used when it is named.
constexpr int kDisplayAttempts = 50;
constexpr Uint32 kDisplayRetryMs = 200;

bool invisibleDriver(const char* name) {
  return name && (SDL_strcasecmp(name, "offscreen") == 0 || SDL_strcasecmp(name, "dummy") == 0);
}

bool initSubsystems(bool headless) {
  if (headless) return SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
  const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  const bool anyDriver = !named || !*named;
  for (int attempt = 1;; ++attempt) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) {
      if (!anyDriver || !invisibleDriver(SDL_GetCurrentVideoDriver())) return true;
      SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
      SDL_SetError("no display answers");
    }
    if (!anyDriver || attempt >= kDisplayAttempts) return false;
    SDL_Delay(kDisplayRetryMs);
  }
}

}  // namespace

App::App(Options options) : options_(std::move(options)) {
  // Both before the first window: without the first, SDL builds a GL framebuffer for every
  // window (half a second and a hundred megabytes); the second keeps our windows alive when
  // the last one is asked to close, since only the game decides when it ends.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // A click on an inactive window both activates it and acts on the control under the pointer,
  // so one click is enough to answer in a window that is not in front.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // Keep the compositor on for our windows, or the fades (window opacity) never show.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // Alt+F4 reaches us as a key, which asks the exit question; on Windows SDL would also turn it
  // into a close request, and the second request answered the question before it was seen.
  SDL_SetHint(SDL_HINT_WINDOWS_NO_CLOSE_ON_ALT_F4, "1");
  if (options_.headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");

  backend_ = std::make_unique<Backend>(options_);
  if (!initSubsystems(options_.headless)) {
    std::string err = SDL_GetError();
    backend_.reset();
    throw std::runtime_error("SDL: " + err);
  }
  backend_->video = !options_.headless;
  backend_->wakeEvent = SDL_RegisterEvents(1);
  if (backend_->video) {
    backend_->handCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    backend_->arrowCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    SDL_StopTextInput();
  }
}

App::~App() {
  for (Form* f : forms_) {
    f->native_->destroyWindow();
    f->app_ = nullptr;
  }
  for (Timer* t : timers_) t->app_ = nullptr;
  Backend& b = *backend_;
  if (b.handCursor) SDL_FreeCursor(b.handCursor);
  if (b.arrowCursor) SDL_FreeCursor(b.arrowCursor);
  bool video = b.video;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
  }
  backend_.reset();  // closes the fonts before the subsystems go
  SDL_QuitSubSystem(video ? (SDL_INIT_VIDEO | SDL_INIT_EVENTS) : SDL_INIT_EVENTS);
}

std::uint64_t App::now() const { return options_.manualClock ? manualNow_ : SDL_GetTicks64(); }

void App::advance(std::uint64_t ms) {
  if (!options_.manualClock) throw std::logic_error("App::advance needs the manual clock");
  const std::uint64_t target = manualNow_ + ms;
  for (;;) {
    // The earliest due timer (the older one first on a tie), one interval step at a time.
    Timer* next = nullptr;
    for (Timer* t : timers_) {
      if (t->interval_ > 0 && t->due_ <= target && (!next || t->due_ < next->due_)) next = t;
    }
    if (!next) break;
    manualNow_ = std::max(manualNow_, next->due_);
    next->due_ += static_cast<std::uint64_t>(next->interval_);
    if (next->onTimer) Access::runTimer(*this, *next);
  }
  manualNow_ = std::max(manualNow_, target);  // a handler may have advanced further itself
  Access::repaintAll(*this);
}

void App::post(std::function<void()> action) {
  backend_->posted.push_back(std::move(action));
  if (!options_.manualClock || backend_->video) {
    SDL_Event e{};
    e.type = backend_->wakeEvent;
    SDL_PushEvent(&e);
  }
}

void App::dispatch(const std::function<void()>& handler) {
  backend_->dirty = true;
  if (!handler) return;
  try {
    handler();
  } catch (const ProgramEnd&) {
    throw;
  } catch (const ModalStall&) {
    throw;
  } catch (const UnreachableInput&) {
    throw;
  } catch (const std::exception& e) {
    showError(e.what());
  } catch (...) {
    showError("Unknown error");
  }
}

namespace {

// Native message boxes: the system's own on Windows, where they are at home.
#if defined(_WIN32)
constexpr bool kNativeMessageBoxes = true;
#else
constexpr bool kNativeMessageBoxes = false;
#endif

void showBox(App& app, const std::string& text, MessageBoxWindow::Kind kind) {
  const bool error = kind == MessageBoxWindow::Kind::Error;
  if (error && app.onErrorBox) {
    app.onErrorBox(text);
    return;
  }
  if (app.onMessageBox) {
    app.onMessageBox(text);
    return;
  }
  const std::string title = core::toUtf8(app.title);
  const std::string body = core::toUtf8(text);
  auto& b = Access::backend(app);
  // Without a display nothing can be shown, and nobody could answer a modal window.
  if (!b.video) {
    std::cerr << title << ": " << body << '\n';
    return;
  }
  if (kNativeMessageBoxes) {
    SDL_Window* parent = (b.active && b.active->native()) ? b.active->native()->window : nullptr;
    const Uint32 flags = error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    if (SDL_ShowSimpleMessageBox(flags, title.c_str(), body.c_str(), parent) != 0) {
      std::cerr << title << ": " << body << '\n';
    }
    b.dirty = true;
    return;
  }
  MessageBoxWindow::run(app, text, kind);
}

}  // namespace

bool App::fontUsable(const std::string& path) const { return detail::TextRenderer::usable(path); }

void App::messageBox(const std::string& text) { showBox(*this, text, MessageBoxWindow::Kind::Information); }

void App::showError(const std::string& text) { showBox(*this, text, MessageBoxWindow::Kind::Error); }

void App::run() {
  if (options_.manualClock) {
    // Time stands still: do what is queued and return rather than wait for ever.
    while (!terminated_ && Access::processOne(*this)) {
    }
    Access::repaintAll(*this);
    return;
  }
  while (!terminated_) {
    processPending();
    if (terminated_) break;
    Access::waitAndHandle(*this);
  }
}

void App::processPending() {
  // Only what is queued now; work queued by these actions waits for the next round.
  for (std::size_t n = backend_->posted.size(); n > 0 && !backend_->posted.empty(); --n) {
    auto action = std::move(backend_->posted.front());
    backend_->posted.pop_front();
    dispatch(action);
  }
  SDL_Event e;
  while (SDL_PollEvent(&e)) Access::handleEvent(*this, e);
  if (!options_.manualClock) Access::fireDueTimers(*this);
  Access::repaintAll(*this);
}

void App::minimize() {
  Backend& b = *backend_;
  b.minimized = true;
  b.minimizedForms.clear();
  for (Form* f : forms_) {
    if (!f->visible()) continue;
    b.minimizedForms.push_back(f);
    if (f->native_->window) SDL_MinimizeWindow(f->native_->window);
  }
}

bool App::minimized() const { return backend_->minimized; }

const App::PaintStats& App::paintStats() const { return backend_->stats; }

void App::resetPaintStats() { backend_->stats = PaintStats{}; }

int App::screenWidth() const {
  SDL_DisplayMode m;
  if (backend_->video && SDL_GetDesktopDisplayMode(0, &m) == 0) return m.w / backend_->scale;
  return options_.headlessScreenWidth / backend_->scale;
}

int App::screenHeight() const {
  SDL_DisplayMode m;
  if (backend_->video && SDL_GetDesktopDisplayMode(0, &m) == 0) return m.h / backend_->scale;
  return options_.headlessScreenHeight / backend_->scale;
}

int largestFittingScale(int usableWidth, int usableHeight, int windowWidth, int windowHeight) {
  const long long w = std::max(1, windowWidth), h = std::max(1, windowHeight);
  const long long roomW = static_cast<long long>(usableWidth) - 2 * kScreenMargin;
  const long long roomH = static_cast<long long>(usableHeight) - 2 * kScreenMargin;
  int best = 1;
  for (int s = 2; s <= kMaxScale; ++s) {
    if (w * s <= roomW && h * s <= roomH) best = s;
  }
  return best;
}

int chooseScale(int usableWidth, int usableHeight, float dpi, int windowWidth, int windowHeight) {
  int best = largestFittingScale(usableWidth, usableHeight, windowWidth, windowHeight);
  if (std::isfinite(dpi) && dpi > 0.0f && std::fabs(dpi - 96.0f) >= 0.5f) {
    const int cap = std::max(1, static_cast<int>(std::ceil(dpi / 96.0f - 0.001f)));
    best = std::min(best, cap);
  }
  return best;
}

int App::scale() const { return backend_->scale; }

void App::setScale(int scale) {
  Backend& b = *backend_;
  scale = std::clamp(scale, 1, kMaxScale);
  if (scale == b.scale) return;
  const int old = b.scale;
  b.scale = scale;
  for (Form* f : forms_) {
    const int cx = f->left * old + f->width * old / 2, cy = f->top * old + f->height * old / 2;
    f->left = detail::floorDiv(cx - f->width * scale / 2, scale);
    f->top = detail::floorDiv(cy - f->height * scale / 2, scale);
  }
  // A window move by the mouse counts in the old pixels: it ends here.
  if (b.dragForm) {
    b.dragForm = nullptr;
    if (b.video) SDL_CaptureMouse(SDL_FALSE);
  }
  b.dirty = true;
  Access::repaintAll(*this);
}

namespace {

// The first display's area without panels (the whole display when the system does not say);
// false when nothing is known.
bool usableArea(const App::Options& options, bool video, int& w, int& h) {
  if (!video) {
    w = options.headlessScreenWidth;
    h = options.headlessScreenHeight;
    return true;
  }
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(0, &m) != 0) return false;
    usable.w = m.w;
    usable.h = m.h;
  }
  w = usable.w;
  h = usable.h;
  return true;
}

}  // namespace

int App::automaticScale(int windowWidth, int windowHeight) const {
  int w = 0, h = 0;
  if (!usableArea(options_, backend_->video, w, h)) return 1;
  float hdpi = 0.0f;
  if (!backend_->video || SDL_GetDisplayDPI(0, nullptr, &hdpi, nullptr) != 0) hdpi = 0.0f;
  return chooseScale(w, h, hdpi, windowWidth, windowHeight);
}

int App::fittingScale(int windowWidth, int windowHeight) const {
  int w = 0, h = 0;
  if (!usableArea(options_, backend_->video, w, h)) return 1;
  return largestFittingScale(w, h, windowWidth, windowHeight);
}

bool App::ctrlDown() const { return backend_->ctrl; }

// Test input: the same routes as real events, aimed at a control's centre.

void App::click(Control& c) {
  Access::checkReachable(*this, c.owner(), &c, "click");
  int x = c.left + c.width / 2, y = c.top + c.height / 2;
  Access::pointerDown(*this, c.owner(), x, y, mbLeft, &c);
  Access::pointerUp(*this, c.owner(), x, y, mbLeft, &c);
  Access::repaintAll(*this);
}

void App::mouseMove(Control& c) {
  Access::checkReachable(*this, c.owner(), &c, "mouseMove");
  Access::pointerMove(*this, c.owner(), c.left + c.width / 2, c.top + c.height / 2, &c);
  Access::repaintAll(*this);
}

void App::mouseDown(Control& c, int button) {
  Access::checkReachable(*this, c.owner(), &c, "mouseDown");
  Access::pointerDown(*this, c.owner(), c.left + c.width / 2, c.top + c.height / 2, button, &c);
  Access::repaintAll(*this);
}

void App::mouseUp(Control& c, int button) {
  Access::checkReachable(*this, c.owner(), nullptr, "mouseUp");
  Access::pointerUp(*this, c.owner(), c.left + c.width / 2, c.top + c.height / 2, button, &c);
  Access::repaintAll(*this);
}

void App::mouseMoveAt(Form& f, int x, int y) {
  Access::checkReachable(*this, f, nullptr, "mouseMoveAt");
  Access::pointerMove(*this, f, x, y, nullptr);
  Access::repaintAll(*this);
}

void App::mouseDownAt(Form& f, int x, int y, int button) {
  Access::checkReachable(*this, f, nullptr, "mouseDownAt");
  Access::pointerDown(*this, f, x, y, button, nullptr);
  Access::repaintAll(*this);
}

void App::mouseUpAt(Form& f, int x, int y, int button) {
  Access::checkReachable(*this, f, nullptr, "mouseUpAt");
  Access::pointerUp(*this, f, x, y, button, nullptr);
  Access::repaintAll(*this);
}

void App::mouseWheelAt(Form& f, int x, int y, int lines) {
  Access::checkReachable(*this, f, nullptr, "mouseWheelAt");
  Access::wheel(*this, f, x, y, lines);
  Access::repaintAll(*this);
}

void App::keyDown(Form& f, int vk, bool ctrl) {
  Access::checkReachable(*this, f, nullptr, "keyDown");
  backend_->ctrl = ctrl;
  Access::keyDown(*this, f, vk);
  backend_->ctrl = false;
  Access::repaintAll(*this);
}

void App::keyUp(Form& f, int vk, bool ctrl) {
  Access::checkReachable(*this, f, nullptr, "keyUp");
  backend_->ctrl = ctrl;
  Access::keyUp(*this, f, vk);
  backend_->ctrl = false;
  Access::repaintAll(*this);
}

void App::typeChar(Form& f, char ch) {
  Access::checkReachable(*this, f, nullptr, "typeChar");
  Access::typeChar(*this, f, ch);
  Access::repaintAll(*this);
}

void App::requestClose(Form& f) {
  Access::checkReachable(*this, f, nullptr, "requestClose");
  f.close();
  Access::repaintAll(*this);
}

// ---------------------------------------------------------------------------------------
// Internals

namespace detail {

Form* Access::formOfWindow(App& app, Uint32 windowId) {
  for (Form* f : app.forms_) {
    if (f->native_->window && f->native_->windowId == windowId) return f;
  }
  return nullptr;
}

bool Access::disabledByModal(App& app, const Form& form) {
  for (const auto& frame : app.backend_->modalStack) {
    if (std::find(frame.disabled.begin(), frame.disabled.end(), &form) != frame.disabled.end()) return true;
  }
  return false;
}

void Access::activate(App& app, Form* form) {
  App::Backend& b = *app.backend_;
  if (!form || b.active == form) return;
  b.active = form;
  std::erase(b.activationOrder, form);
  b.activationOrder.push_back(form);
  if (form->onActivate) app.dispatch(form->onActivate);
}

void Access::forgetForm(App& app, Form* form) {
  App::Backend& b = *app.backend_;
  if (b.pressed && &b.pressed->owner() == form) b.pressed = nullptr;
  if (b.downForm == form) b.downForm = nullptr;
  if (b.lastLeftPress && &b.lastLeftPress->owner() == form) b.lastLeftPress = nullptr;
  if (b.dragForm == form) b.dragForm = nullptr;
  if (b.active == form) b.active = nullptr;
  std::erase(b.activationOrder, form);
  std::erase(b.minimizedForms, form);
  for (auto& frame : b.modalStack) std::erase(frame.disabled, form);
}

void Access::checkReachable(App& app, const Form& form, const Control* control, const char* what) {
  std::string where = formLabel(form) + (control ? "." + control->name() : std::string());
  if (!form.visible()) throw UnreachableInput(std::string(what) + ": " + where + ": the window is hidden");
  if (disabledByModal(app, form))
    throw UnreachableInput(std::string(what) + ": " + where + ": a modal window is in front of it");
  if (control && (!control->visible || !control->enabled))
    throw UnreachableInput(std::string(what) + ": " + where + ": the control is hidden or disabled");
}

void Access::setCursor(App& app, Cursor c) {
  App::Backend& b = *app.backend_;
  if (c == b.shownCursor || !b.video) return;
  b.shownCursor = c;
  SDL_Cursor* cursor = c == Cursor::Hand ? b.handCursor : b.arrowCursor;
  if (cursor) SDL_SetCursor(cursor);
}

void Access::pointerMove(App& app, Form& form, int x, int y, Control* target) {
  App::Backend& b = *app.backend_;
  if (b.dragForm) {
    if (b.dragForm == &form) {
      // The event is relative to where the window is now; the pointer's offset in the
      // window stays as it was at the press.
      form.setPosition(form.left + x - b.dragOffsetX, form.top + y - b.dragOffsetY);
    }
    return;
  }
  Control* under = target ? target : form.controlAt(x, y);
  setCursor(app, under ? under->cursor : Cursor::Arrow);
  Control* c = (b.pressed && &b.pressed->owner() == &form) ? b.pressed : under;
  if (c && c->onMouseMove) {
    int rx = x - c->left, ry = y - c->top;
    app.dispatch([&] { c->onMouseMove(rx, ry); });
  }
}

void Access::pointerDown(App& app, Form& form, int x, int y, int button, Control* target, bool secondOfDouble) {
  App::Backend& b = *app.backend_;
  if (b.dragForm) return;
  b.downForm = &form;
  b.downX = x;
  b.downY = y;
  Control* c = target ? target : form.controlAt(x, y);
  if (!c) {
    if (button == mbLeft) b.lastLeftPress = nullptr;
    return;
  }
  b.pressed = c;
  b.pressedButton = button;
  int rx = x - c->left, ry = y - c->top;
  b.pressClicks = c->mousePress(button, rx, ry);
  if (button == mbLeft) {
    if (b.lastLeftPress != c) secondOfDouble = false;
    b.lastLeftPress = c;
  }
  // The second press of a double click is no click of its own;
  // only a check box takes it as one more toggle.
  if (secondOfDouble && !dynamic_cast<CheckBox*>(c)) b.pressClicks = false;
  if (button == mbLeft && c->focusable() && c->visible && c->enabled) {
    if (form.focused_ != c) {
      form.focused_ = c;
      c->focusEnter(true);
    }
  }
  if (c->onMouseDown) app.dispatch([&] { c->onMouseDown(button, rx, ry); });
}

void Access::pointerUp(App& app, Form& form, int x, int y, int button, Control* target) {
  App::Backend& b = *app.backend_;
  if (b.dragForm) {
    if (button == b.dragButton) {
      Form* moved = b.dragForm;
      b.dragForm = nullptr;
      if (b.video) SDL_CaptureMouse(SDL_FALSE);
      if (moved->onMoved) app.dispatch(moved->onMoved);
    }
    return;
  }
  Control* c = nullptr;
  bool wasPressed = false;
  if (b.pressed && &b.pressed->owner() == &form && b.pressedButton == button) {
    c = b.pressed;
    wasPressed = true;
    b.pressed = nullptr;
  } else {
    c = target ? target : form.controlAt(x, y);
  }
  if (!c) return;
  int rx = x - c->left, ry = y - c->top;
  // The click is handled first, then the release.
  if (wasPressed && button == mbLeft && b.pressClicks && c->containsFormPoint(x, y)) {
    c->clicked();
    b.dirty = true;
    if (c->onClick) app.dispatch(c->onClick);
  }
  if (c->onMouseUp) app.dispatch([&] { c->onMouseUp(button, rx, ry); });
}

void Access::wheel(App& app, Form& form, int x, int y, int lines) {
  if (app.backend_->dragForm) return;
  Control* c = form.controlAt(x, y);
  if (c && c->wheel(lines)) app.backend_->dirty = true;
}

void Access::keyDown(App& app, Form& form, int vk) {
  Control* fc = form.focused();
  bool consumed = false;
  if (fc && fc->visible && fc->enabled) app.dispatch([&] { consumed = fc->keyDown(vk); });
  if (!consumed && form.onKeyDown) app.dispatch([&] { form.onKeyDown(vk); });
  if (!consumed && form.visible() && (vk == keys::kEnter || vk == keys::kEscape)) {
    for (Control* c : vk == keys::kEscape ? form.cancelButtons : form.defaultButtons) {
      if (!c || !c->visible || !c->enabled) continue;
      // Pressed as a click would press it; the key is spent, also as a character.
      app.backend_->pressedByKey = vk;
      c->clicked();
      app.backend_->dirty = true;
      if (c->onClick) app.dispatch(c->onClick);
      return;
    }
  }
  // Backspace, Enter and Escape also arrive as characters.
  if ((vk == keys::kBackspace || vk == keys::kEnter || vk == keys::kEscape) && form.visible()) typeChar(app, form, static_cast<char>(vk));
}

void Access::keyUp(App& app, Form& form, int vk) {
  // The release of a key that pressed a button belongs to that window, which may be gone.
  if (app.backend_->pressedByKey == vk) {
    app.backend_->pressedByKey = 0;
    return;
  }
  if (form.onKeyUp) app.dispatch([&] { form.onKeyUp(vk); });
}

void Access::typeChar(App& app, Form& form, char ch) {
  if (form.onKeyPress) app.dispatch([&] { form.onKeyPress(ch); });
  if (ch == 0) return;
  Control* fc = form.focused();
  if (fc && fc->visible && fc->enabled && form.visible()) app.dispatch([&] { fc->keyPress(ch); });
}

// Where a key goes: the focused window, or the modal window in front of it (the window system
// may leave the focus on a window that the modal one has disabled).
Form* Access::keyboardForm(App& app, Uint32 windowId) {
  App::Backend& b = *app.backend_;
  Form* f = formOfWindow(app, windowId);
  if (!f || !f->visible()) f = b.active;
  if (f && disabledByModal(app, *f)) f = b.modalStack.back().form;
  return (f && f->visible()) ? f : nullptr;
}

void Access::handleEvent(App& app, const SDL_Event& e) {
  if (e.type == app.backend_->wakeEvent) return;
  switch (e.type) {
    case SDL_QUIT:
      app.terminate();
      break;
    case SDL_WINDOWEVENT:
      windowEvent(app, e.window);
      break;
    case SDL_MOUSEMOTION:
      mouseMotion(app, e.motion);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      mouseButton(app, e.button);
      break;
    case SDL_MOUSEWHEEL:
      mouseWheel(app, e.wheel);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      keyEvent(app, e.key);
      break;
    case SDL_TEXTINPUT:
      textInput(app, e.text);
      break;
    default:
      break;
  }
}

void Access::raiseModal(App& app) {
  Form* modal = app.backend_->modalStack.back().form;
  if (modal->native_->window) SDL_RaiseWindow(modal->native_->window);
}

void Access::windowEvent(App& app, const SDL_WindowEvent& e) {
  App::Backend& b = *app.backend_;
  Form* f = formOfWindow(app, e.windowID);
  if (!f) return;
  switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE:
      if (f->visible() && !disabledByModal(app, *f)) f->close();
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      if (!f->visible()) break;
      if (disabledByModal(app, *f)) raiseModal(app);
      else activate(app, f);
      break;
    case SDL_WINDOWEVENT_MOVED:
      if (b.dragForm != f) {
        f->native_->x = e.data1;
        f->native_->y = e.data2;
        f->left = floorDiv(e.data1, b.scale);
        f->top = floorDiv(e.data2, b.scale);
      }
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      b.dirty = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
      if (b.minimized) {
        b.minimized = false;
        for (Form* other : b.minimizedForms) {
          if (other != f && other->native_->window) SDL_RestoreWindow(other->native_->window);
        }
        b.minimizedForms.clear();
      }
      b.dirty = true;
      break;
    case SDL_WINDOWEVENT_LEAVE:
      setCursor(app, Cursor::Arrow);
      break;
    default:
      break;
  }
}

// The window system counts screen pixels; forms count 1x pixels.
void Access::mouseMotion(App& app, const SDL_MouseMotionEvent& e) {
  App::Backend& b = *app.backend_;
  Form* f = formOfWindow(app, e.windowID);
  if (f && f->visible() && (b.dragForm || !disabledByModal(app, *f)))
    pointerMove(app, *f, floorDiv(e.x, b.scale), floorDiv(e.y, b.scale), nullptr);
}

void Access::mouseButton(App& app, const SDL_MouseButtonEvent& e) {
  const int s = app.backend_->scale;
  Form* f = formOfWindow(app, e.windowID);
  if (!f || !f->visible()) return;
  if (e.type == SDL_MOUSEBUTTONUP) {
    pointerUp(app, *f, floorDiv(e.x, s), floorDiv(e.y, s), e.button, nullptr);
    return;
  }
  if (disabledByModal(app, *f)) {
    raiseModal(app);
    return;
  }
  pointerDown(app, *f, floorDiv(e.x, s), floorDiv(e.y, s), e.button, nullptr,
              e.button == SDL_BUTTON_LEFT && e.clicks >= 2 && e.clicks % 2 == 0);
}

void Access::mouseWheel(App& app, const SDL_MouseWheelEvent& e) {
  const int s = app.backend_->scale;
  Form* f = formOfWindow(app, e.windowID);
  if (f && f->visible() && !disabledByModal(app, *f)) {
    int lines = e.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.y : e.y;
    wheel(app, *f, floorDiv(e.mouseX, s), floorDiv(e.mouseY, s), lines);
  }
}

void Access::keyEvent(App& app, const SDL_KeyboardEvent& e) {
  App::Backend& b = *app.backend_;
  Form* f = keyboardForm(app, e.windowID);
  if (!f) return;
  const auto& ks = e.keysym;
  int vk = virtualKeyFromSdl(ks.sym, ks.scancode, (ks.mod & KMOD_NUM) != 0);
  if (vk == 0) return;
  b.ctrl = (ks.mod & KMOD_CTRL) != 0;
  if (e.type == SDL_KEYUP) {
    keyUp(app, *f, vk);
    b.ctrl = false;
    return;
  }
  keyDown(app, *f, vk);
  b.ctrl = false;
  // Alt+F4 normally never gets here (the window manager turns it into a close request);
  // without a window manager it is ours to honour.
  if (vk == keys::kF4 && (ks.mod & KMOD_ALT) && !e.repeat && f->visible()) f->close();
}

void Access::textInput(App& app, const SDL_TextInputEvent& e) {
  Form* f = keyboardForm(app, e.windowID);
  if (!f) return;
  // One code page 1257 character per Unicode character; others cannot be typed here.
  std::string_view text(e.text);
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t len = 1;
    auto lead = static_cast<unsigned char>(text[i]);
    if (lead >= 0xF0) len = 4;
    else if (lead >= 0xE0) len = 3;
    else if (lead >= 0xC0) len = 2;
    len = std::min(len, text.size() - i);
    auto converted = core::fromUtf8(text.substr(i, len));
    i += len;
    if (converted && converted->size() == 1) typeChar(app, *f, (*converted)[0]);
  }
}

bool Access::processOne(App& app) {
  App::Backend& b = *app.backend_;
  if (!b.posted.empty()) {
    auto action = std::move(b.posted.front());
    b.posted.pop_front();
    app.dispatch(action);
    repaintAll(app);
    return true;
  }
  SDL_Event e;
  if (SDL_PollEvent(&e)) {
    handleEvent(app, e);
    repaintAll(app);
    return true;
  }
  return false;
}

void Access::waitAndHandle(App& app) {
  int timeout = -1;
  const std::uint64_t now = app.now();
  for (Timer* t : app.timers_) {
    if (t->interval_ <= 0) continue;
    std::uint64_t wait = t->due_ > now ? t->due_ - now : 0;
    int w = wait > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(wait);
    if (timeout < 0 || w < timeout) timeout = w;
  }
  SDL_Event e;
  int got = timeout < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeout);
  if (got) handleEvent(app, e);
}

void Access::fireDueTimers(App& app) {
  const std::uint64_t now = app.now();
  std::vector<Timer*> due;
  for (Timer* t : app.timers_) {
    if (t->interval_ > 0 && t->due_ <= now) due.push_back(t);
  }
  std::stable_sort(due.begin(), due.end(), [](Timer* a, Timer* b) { return a->due_ < b->due_; });
  for (Timer* t : due) {
    // An earlier handler may have stopped, changed or destroyed this one.
    if (std::find(app.timers_.begin(), app.timers_.end(), t) == app.timers_.end()) continue;
    if (t->interval_ <= 0 || t->due_ > now) continue;
    t->due_ += static_cast<std::uint64_t>(t->interval_);
    if (t->due_ <= now) t->due_ = now + static_cast<std::uint64_t>(t->interval_);  // fell behind: no burst
    runTimer(app, *t);
  }
}

void Access::runTimer(App& app, Timer& t) {
  App::Backend& b = *app.backend_;
  const bool wasDirty = b.dirty;
  app.dispatch(t.onTimer);
  // Whatever such a handler changed it has named through Form::invalidate.
  if (t.paintsItself) b.dirty = wasDirty;
}

void Access::modalLoop(App& app, Form& form) {
  auto finished = [&] {
    if (app.terminated_ || !form.visible_) return true;
    if (form.modalResult == mrNone) return false;
    // A result set by a button closes the window unless its close query refuses.
    if (form.onCloseQuery) {
      bool ok = false;
      app.dispatch([&] { ok = form.onCloseQuery(); });
      if (!ok) {
        form.modalResult = mrNone;
        return false;
      }
    }
    return true;
  };
  if (app.onModalShown) app.onModalShown(form);
  repaintAll(app);
  if (app.options_.manualClock) {
    while (!finished()) {
      if (!processOne(app))
        throw ModalStall("modal window " + formLabel(form) + " is waiting, but nothing is left to process");
    }
    return;
  }
  while (!finished()) {
    app.processPending();
    if (app.terminated_ || !form.visible_ || form.modalResult != mrNone) continue;
    waitAndHandle(app);
  }
}

}  // namespace detail
}  // namespace ui
