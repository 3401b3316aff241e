// The game's own small widget toolkit over SDL2: forms (top-level windows at fixed pixel
// positions), controls placed on them by coordinates, event callbacks, timers and modal loops.
// Text is code page 1257 bytes everywhere in this interface; it becomes UTF-8 only when
// it is drawn.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/bitmap.h"

namespace ui {

struct Colour {
  std::uint8_t r = 0, g = 0, b = 0;
  constexpr bool operator==(const Colour&) const = default;
};
constexpr Colour rgb(int r, int g, int b) {
  return Colour{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)};
}
// Colour values as one number, red in the low byte: 0x00BBGGRR.
constexpr Colour fromColourValue(std::uint32_t v) {
  return rgb(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}
constexpr std::uint32_t colourValue(Colour c) {
  return std::uint32_t(c.r) | (std::uint32_t(c.g) << 8) | (std::uint32_t(c.b) << 16);
}
inline constexpr Colour clSilver = rgb(192, 192, 192);
inline constexpr Colour clWhite = rgb(255, 255, 255);
inline constexpr Colour clBlack = rgb(0, 0, 0);
inline constexpr Colour clGrey = rgb(128, 128, 128);
inline constexpr Colour clKeyGreen = rgb(0, 255, 0);  // the see-through colour of skinned windows

enum class FontFace { MSSansSerif, Tahoma };
struct Font {
  FontFace face = FontFace::MSSansSerif;
  int height = 11;  // pixel height of the character cell, the unit the layouts size text in
  Colour colour = clBlack;
  bool bold = false;
};

enum class Align { Left, Center, Right };

// Every window is designed for 1x and shown enlarged by a whole number, pixel for pixel.
inline constexpr int kMaxScale = 3;
// A window is never shown larger than the usable screen area (without panels) less this many
// pixels on every side.
inline constexpr int kScreenMargin = 16;
// The largest scale (up to kMaxScale) at which a window of the given design size fits the
// usable screen area less the margin. Never below 1.
int largestFittingScale(int usableWidth, int usableHeight, int windowWidth, int windowHeight);
// largestFittingScale, capped by a measured DPI at the first scale whose pixels are at least
// as large as designed (1/96 inch). 0 or exactly 96 DPI is what systems report when they do
// not know, so it caps nothing. Never below 1.
int chooseScale(int usableWidth, int usableHeight, float dpi, int windowWidth, int windowHeight);
enum class Cursor { Arrow, Hand };
enum MouseButton { mbLeft = 1, mbMiddle = 2, mbRight = 3 };

class App;
class Form;
class Canvas;  // src/ui/canvas.h: what a control's paint() draws with
namespace detail {
struct Access;
}

// Base of every control. Public fields are read by the painter on every frame, so changing
// one needs no explicit invalidation.
class Control {
 public:
  Control(Form& owner, std::string name);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  Form& owner() const { return *owner_; }
  const std::string& name() const { return name_; }

  int left = 0, top = 0, width = 0, height = 0;
  bool visible = true;
  bool enabled = true;
  Cursor cursor = Cursor::Arrow;

  std::function<void()> onClick;
  std::function<void(int button, int x, int y)> onMouseDown;  // x, y relative to the control
  std::function<void(int button, int x, int y)> onMouseUp;
  std::function<void(int x, int y)> onMouseMove;

  void setBounds(int l, int t, int w, int h);
  void setPos(int l, int t) { left = l; top = t; }
  void show() { visible = true; }
  void hide() { visible = false; }
  bool containsFormPoint(int x, int y) const;
  // Controls that draw nothing and take no mouse input (data holders) answer false.
  virtual bool hitTestable() const { return true; }
  virtual bool focusable() const { return false; }
  virtual void paint(Canvas& canvas) const = 0;
  // Keyboard input for the focused control; return true when consumed.
  virtual bool keyDown(int /*vk*/) { return false; }
  virtual bool keyPress(char /*ch*/) { return false; }
  // The control's own reaction to input, run before the handlers above. mousePress answers
  // false when the press hit a part that does not click (a scroll bar).
  virtual bool mousePress(int /*button*/, int /*x*/, int /*y*/) { return true; }
  virtual void clicked() {}
  virtual bool wheel(int /*lines*/) { return false; }  // true when it scrolled
  virtual void focusEnter(bool /*byMouse*/) {}
  // Brings derived geometry up to date (a label's automatic size) before painting and hit tests.
  virtual void updateLayout() {}

 private:
  Form* owner_;
  std::string name_;
};

class Label : public Control {
 public:
  using Control::Control;
  std::string caption;  // CR (13) or LF start a new line
  Font font;
  Align alignment = Align::Left;
  bool wordWrap = false;
  bool autoSize = true;       // width and height follow the caption (unless wordWrap)
  bool transparent = true;    // otherwise filled with `background`
  Colour background = clBlack;
  void setCaption(std::string c);  // also re-measures when autoSize
  // Sizes the label to its caption now (autoSize, no wordWrap); a right-aligned label keeps
  // its right edge. Painting does the same whenever caption or font have changed.
  void adjustSize();
  void updateLayout() override;
  void paint(Canvas& canvas) const override;

 private:
  std::string measuredKey_;
};

class Shape : public Control {
 public:
  using Control::Control;
  Colour brush = clWhite;
  std::optional<Colour> pen;  // one-pixel outline when set
  void paint(Canvas& canvas) const override;
};

class Image : public Control {
 public:
  using Control::Control;
  std::shared_ptr<const core::Bitmap> picture;  // null: draws nothing
  bool autoSize = true;
  void setPicture(std::shared_ptr<const core::Bitmap> p);  // sizes the control when autoSize
  void paint(Canvas& canvas) const override;
};

class CheckBox : public Control {
 public:
  using Control::Control;
  std::string caption;
  bool checked = false;
  Font font;
  Colour background = clBlack;
  // A click toggles `checked` first, then runs onClick.
  void clicked() override { checked = !checked; }
  void paint(Canvas& canvas) const override;
};

class Edit : public Control {
 public:
  using Control::Control;
  std::string text;
  int maxLength = 0;  // 0: unlimited
  Font font;
  Colour background = clWhite;
  // Filter for typed characters (code page 1257 byte; 8 backspace, 13 Enter); set the
  // character to 0 to drop it. Runs before the edit applies the character.
  std::function<void(char& ch)> onKeyPress;
  // The whole text is selected, as after the program gives the field the focus: typing
  // replaces it. A click into the field clears the selection.
  bool allSelected = false;
  bool focusable() const override { return true; }
  bool keyDown(int vk) override;
  bool keyPress(char ch) override;
  bool mousePress(int button, int x, int y) override;
  void focusEnter(bool byMouse) override;
  void paint(Canvas& canvas) const override;
};

class ListBox : public Control {
 public:
  using Control::Control;
  std::vector<std::string> items;
  int itemIndex = -1;
  bool sorted = false;  // case-insensitive order, kept by addItem
  Font font;
  Colour background = clWhite;
  int itemHeight = 13;
  int topIndex = 0;  // first item shown; the wheel and the scroll bar move it
  void addItem(std::string s);
  void clear() { items.clear(); itemIndex = -1; topIndex = 0; }
  int visibleRows() const;
  // A click selects the item under the mouse, then runs onClick.
  bool mousePress(int button, int x, int y) override;
  bool wheel(int lines) override;
  void paint(Canvas& canvas) const override;
};

// Lists the files of a folder that match a mask. "*." lists the names without an extension.
class FileListBox : public ListBox {
 public:
  using ListBox::ListBox;
  std::string directory;  // native path
  std::string mask = "*.*";
  // Re-reads the folder, keeps nothing selected. A name in UTF-8 is shown converted; any other
  // name is taken as code page 1257 (as a save copied from an older system is spelled).
  void update();
  std::string fileName() const;  // full path of the selected file, empty when none

 private:
  std::vector<std::string> native_;  // the names on disk, beside `items`
};

class Memo : public Control {
 public:
  using Control::Control;
  std::vector<std::string> lines;
  Font font;
  Colour background = clWhite;
  bool wordWrap = true;
  void paint(Canvas& canvas) const override;
};

// Timer: runs while its interval is not 0. Setting the interval it already has changes
// nothing; setting another non-zero interval (re)starts it from now; 0 stops it.
class Timer {
 public:
  explicit Timer(App& app);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  void setInterval(int ms);
  int interval() const { return interval_; }
  bool running() const { return interval_ != 0; }
  std::function<void()> onTimer;
  // A tick repaints nothing by itself: the handler names what changed with Form::invalidate
  // (an animation's frame), so that a running clip does not repaint every window each time.
  bool paintsItself = false;

 private:
  friend class App;
  friend struct detail::Access;
  App* app_;
  int interval_ = 0;
  std::uint64_t due_ = 0;
};

enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

class Form {
 public:
  Form(App& app, std::string name);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  App& app() const { return *app_; }
  const std::string& name() const { return name_; }

  std::string caption;
  // Position and client size at 1x; the window on the screen stands at left * scale and is
  // width * scale wide (App::scale). The windows are borderless.
  int left = 0, top = 0;
  int width = 100, height = 100;
  bool stayOnTop = false;
  bool alphaBlend = false;
  std::uint8_t alphaBlendValue = 255;
  std::optional<Colour> transparentColorKey;  // pixels of this colour are see-through
  Colour colour = clBlack;                    // background under all controls
  bool bordered = false;                      // a normal framed window (the setup helper's)

  template <class T, class... Args>
  T& add(Args&&... args) {
    auto c = std::make_unique<T>(*this, std::forward<Args>(args)...);
    T& ref = *c;
    controls_.push_back(std::move(c));
    return ref;
  }
  const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
  Control* find(const std::string& name) const;
  Control* controlAt(int x, int y) const;  // top-most visible hit-testable control
  // Raises a control above the others (later controls paint over earlier ones).
  void bringToFront(Control& c);

  bool visible() const { return visible_; }
  void show();      // onShow, then onActivate
  void hide();
  int showModal();  // nested loop until hidden or modalResult set; returns modalResult
  void close();     // onCloseQuery may refuse; otherwise hides (and ends a modal loop)
  int modalResult = mrNone;
  bool isModal() const { return modal_; }

  void centreOver(const Form& other);  // integer halves, as the game's windows do it
  void centreOnScreen();
  void setPosition(int l, int t);      // moves the real window too
  // A window that nobody has placed yet (no setPosition, centreOver or centreOnScreen) is
  // centred over this one when it is first shown; later showings keep where it last stood.
  const Form* centredOverAtFirstShowing = nullptr;
  bool placed() const { return placed_; }

  Control* focused() const { return focused_; }
  void setFocus(Control* c);

  // Starts the window move that follows the mouse until the button is released.
  void beginMoveDrag();
  std::function<void()> onMoved;  // after a move by the mouse has ended

  std::function<void()> onShow;
  std::function<void()> onActivate;
  std::function<void()> onHide;
  std::function<bool()> onCloseQuery;  // return false to refuse a close request
  std::function<void(int vk)> onKeyDown;
  std::function<void(int vk)> onKeyUp;
  std::function<void(char& ch)> onKeyPress;
  // Escape presses the first shown cancel (or close) button, Enter the first shown default
  // button, as a click would, unless the focused control or onKeyDown took the key. The key's
  // release then reaches no window.
  std::vector<Control*> cancelButtons;
  std::vector<Control*> defaultButtons;

  // Asks for this rectangle (client coordinates) to be repainted, and nothing else of the
  // window unless something more changes.
  void invalidate(int x, int y, int w, int h);

  // Paints the whole client area into a bitmap (no display needed).
  core::Bitmap snapshot() const;
  // The picture as the window shows it: the snapshot enlarged at the application's scale.
  core::Bitmap presentedImage() const;
  bool saveScreenshot(const std::string& bmpPath) const;  // as presented

  // Implementation detail of the backend.
  struct Native;
  Native* native() const { return native_.get(); }

 private:
  friend class App;
  friend struct detail::Access;
  App* app_;
  std::string name_;
  std::vector<std::unique_ptr<Control>> controls_;
  bool visible_ = false;
  bool modal_ = false;
  bool placed_ = false;
  Control* focused_ = nullptr;
  std::unique_ptr<Native> native_;
};

// Thrown to end the program from anywhere (fatal message, exit dialog). The event loop
// lets it through; main() catches it.
struct ProgramEnd {
  int code = 0;
};

// Thrown in a test when a modal loop has nothing left to process.
struct ModalStall : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Thrown by the test input functions for input a real user could not give (a hidden or
// disabled control, a window behind a modal one). Like ModalStall it passes through dispatch().
struct UnreachableInput : std::logic_error {
  using std::logic_error::logic_error;
};

// The input a test gives a program, routed as real mouse and keyboard events are, and the hook
// that lets a test answer a modal window. The programs never call it; App answers it.
class TestInput {
 public:
  virtual ~TestInput() = default;
  virtual void click(Control& c) = 0;
  virtual void mouseMove(Control& c) = 0;
  virtual void mouseDown(Control& c, int button = mbLeft) = 0;
  virtual void mouseUp(Control& c, int button = mbLeft) = 0;
  virtual void keyDown(Form& f, int vk, bool ctrl = false) = 0;
  virtual void keyUp(Form& f, int vk, bool ctrl = false) = 0;
  virtual void typeChar(Form& f, char ch) = 0;
  virtual void requestClose(Form& f) = 0;  // the system's close command
  // The pointer at a point of a form (client coordinates at 1x).
  virtual void mouseMoveAt(Form& f, int x, int y) = 0;
  virtual void mouseDownAt(Form& f, int x, int y, int button = mbLeft) = 0;
  virtual void mouseUpAt(Form& f, int x, int y, int button = mbLeft) = 0;
  virtual void mouseWheelAt(Form& f, int x, int y, int lines) = 0;  // lines > 0 scrolls up
  // Called when a modal loop starts, so a test can answer the window.
  std::function<void(Form&)> onModalShown;
};

class App : public TestInput {
 public:
  struct Options {
    bool headless = false;     // offscreen: no real windows (tests)
    bool manualClock = false;  // time moves only through advance()
    // The usable screen area a headless App reports (a real display tells its own).
    int headlessScreenWidth = 1024;
    int headlessScreenHeight = 768;
    // The font files to try for each face, best first; the program decides which.
    std::vector<std::string> msSansSerifFiles;
    std::vector<std::string> tahomaFiles;
  };
  explicit App(Options options);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  std::string title;  // the program's name, for message boxes and the task bar
  const Options& options() const { return options_; }

  // The message loop: waits for events and timers (never polls) until terminate().
  void run();
  void terminate() { terminated_ = true; }
  bool terminated() const { return terminated_; }
  // Handles everything pending now (events, due timers, repaint) without waiting.
  void processPending();

  std::uint64_t now() const;
  void advance(std::uint64_t ms);  // manual clock: moves time on, firing due timers in order
  // Queues work for the loop (run through dispatch, in order). A test queues its answers to a
  // modal window this way before the call that opens it.
  void post(std::function<void()> action);

  // The plain message box, and the error box (for fatal messages and for exceptions from
  // handlers). Both are modal. On Windows they are the system's own boxes; elsewhere the
  // toolkit draws them itself (MessageBoxWindow), so that they look like the program's other
  // windows and show every code page 1257 letter with its own fonts.
  void messageBox(const std::string& text);
  // Whether a font file can be drawn with (it opens and has letters).
  bool fontUsable(const std::string& path) const;
  void showError(const std::string& text);
  // Tests capture message boxes here instead of showing them; errors too, unless onErrorBox
  // is set.
  std::function<void(const std::string& text)> onMessageBox;
  std::function<void(const std::string& text)> onErrorBox;
  // The window message boxes stand centred over; none (or none shown yet): the screen.
  const Form* mainWindow = nullptr;
  // Colours of the toolkit's message boxes; the program sets them from its look.
  struct MessageBoxLook {
    Colour body = rgb(11, 50, 75);
    Colour button = rgb(13, 58, 89);
    Colour text = clSilver;
    Colour buttonText = rgb(187, 187, 187);
    Colour error = rgb(160, 32, 32);  // title strip and mark of the error box
  };
  std::function<MessageBoxLook()> messageBoxLook;

  // Every handler runs through this: an exception other than ProgramEnd shows the error box.
  void dispatch(const std::function<void()>& handler);

  void minimize();
  bool minimized() const;  // since minimize(), until a window is restored
  // The screen in window coordinates (its pixels divided by the scale).
  int screenWidth() const;
  int screenHeight() const;

  // The whole-number scale every window is shown at (1 to kMaxScale). A change resizes the
  // windows at once; each keeps its centre where it was on the screen.
  int scale() const;
  void setScale(int scale);
  // chooseScale for a window of this design size on the first display.
  int automaticScale(int windowWidth, int windowHeight) const;
  // largestFittingScale for a window of this design size on the first display: no scale the
  // player asks for goes past it.
  int fittingScale(int windowWidth, int windowHeight) const;
  // Whether Ctrl is held with the key being handled (in onKeyDown and onKeyUp).
  bool ctrlDown() const;

  // The test input (TestInput above).
  void click(Control& c) override;
  void mouseMove(Control& c) override;
  void mouseDown(Control& c, int button = mbLeft) override;
  void mouseUp(Control& c, int button = mbLeft) override;
  void keyDown(Form& f, int vk, bool ctrl = false) override;
  void keyUp(Form& f, int vk, bool ctrl = false) override;
  void typeChar(Form& f, char ch) override;
  void requestClose(Form& f) override;
  void mouseMoveAt(Form& f, int x, int y) override;
  void mouseDownAt(Form& f, int x, int y, int button = mbLeft) override;
  void mouseUpAt(Form& f, int x, int y, int button = mbLeft) override;
  void mouseWheelAt(Form& f, int x, int y, int lines) override;

  const std::vector<Form*>& forms() const { return forms_; }

  // What the painter has done since the last reset: whole windows, and rectangles of windows
  // (counted without a display too, as if there were one).
  struct PaintStats {
    std::uint64_t wholeWindows = 0;
    std::uint64_t rectangles = 0;
    std::uint64_t pixels = 0;
  };
  const PaintStats& paintStats() const;
  void resetPaintStats();

 private:
  friend class Form;
  friend class Timer;
  friend struct detail::Access;
  struct Backend;
  Options options_;
  bool terminated_ = false;
  std::vector<Form*> forms_;
  std::vector<Timer*> timers_;
  std::uint64_t manualNow_ = 0;
  std::unique_ptr<Backend> backend_;
};

// The toolkit's own message box: a borderless, always-on-top window in the look of the
// program's dialogs, with a title strip, a mark (information or error), the word-wrapped text
// and one button, "Gerai". Enter and Escape close it as the button does.
class MessageBoxWindow : public Form {
 public:
  enum class Kind { Information, Error };
  MessageBoxWindow(App& app, const std::string& text, Kind kind);
  // Shows the box modally, centred over app.mainWindow (or the screen), until it is closed.
  static void run(App& app, const std::string& text, Kind kind);

  Kind kind;
  Shape& body;
  Shape& titleStrip;
  Label& title;
  Shape& mark;
  Label& markText;
  Label& message;
  Shape& buttonShape;
  Label& button;
};

// SDL key to Windows virtual-key code (0 when the key has none); numLock decides the keypad.
int virtualKeyFromSdl(int sdlKeycode, int sdlScancode, bool numLock);

// The virtual-key codes the programs test for by name.
namespace keys {
inline constexpr int kBackspace = 8;
inline constexpr int kEnter = 13;
inline constexpr int kEscape = 27;
inline constexpr int kEnd = 35;  // End, Home and the arrows run from here to kDown
inline constexpr int kDown = 40;
inline constexpr int kKeypadPlus = 107;
inline constexpr int kKeypadMinus = 109;
inline constexpr int kF4 = 115;
inline constexpr int kPlus = 187;   // "=" unshifted, "+" shifted, on the main block
inline constexpr int kMinus = 189;  // "-" on the main block
}  // namespace keys

}  // namespace ui
