// The toolkit's own message box, drawn like the program's dialogs: the system's box on Linux
// looks foreign, lands off screen without a window manager and needs a server font that has
// the Lithuanian letters.
#include <algorithm>
#include <initializer_list>

#include "core/cp1257.h"
#include "ui/backend.h"

namespace ui {

using detail::Access;

namespace {

constexpr int kTitleHeight = 17;
constexpr int kMargin = 12;
constexpr int kMarkSide = 32;
constexpr int kMinTextWidth = 240;
constexpr int kButtonWidth = 89;
constexpr int kButtonHeight = 17;
constexpr int kScreenRoom = 40;  // kept free around a box as wide as the screen allows

}  // namespace

MessageBoxWindow::MessageBoxWindow(App& app, const std::string& text, Kind k)
    : Form(app, "MessageBox"),
      kind(k),
      body(add<Shape>("body")),
      titleStrip(add<Shape>("titleStrip")),
      title(add<Label>("title")),
      mark(add<Shape>("mark")),
      markText(add<Label>("markText")),
      message(add<Label>("message")),
      buttonShape(add<Shape>("buttonShape")),
      button(add<Label>("button")) {
  const App::MessageBoxLook look = app.messageBoxLook ? app.messageBoxLook() : App::MessageBoxLook{};
  const bool error = kind == Kind::Error;
  caption = app.title;
  stayOnTop = true;

  // The text decides the size: wrapped to a comfortable width, but never narrower than its
  // longest word (a path), as long as the screen has room.
  message.font = Font{FontFace::MSSansSerif, 11, look.text, false};
  message.autoSize = false;
  message.wordWrap = true;
  message.caption = text;
  auto& renderer = Access::text(app);
  auto measure = [&](const std::string& s) { return renderer.width(message.font, s); };
  const int maxTextWidth = std::max(kMinTextWidth, app.screenWidth() - kScreenRoom - 3 * kMargin - kMarkSide);
  int textWidth = kMinTextWidth;
  for (const std::string& word : detail::layoutLines(text, 1, measure))
    textWidth = std::max(textWidth, std::min(measure(word), maxTextWidth));
  const auto lines = detail::layoutLines(text, textWidth, measure);
  const int lineHeight = std::max(1, renderer.lineHeight(message.font));
  const int textHeight = std::max(kMarkSide, static_cast<int>(lines.size()) * lineHeight);

  width = kMargin + kMarkSide + kMargin + textWidth + kMargin;
  const int textTop = kTitleHeight + kMargin;
  const int buttonTop = textTop + textHeight + kMargin;
  height = buttonTop + kButtonHeight + kMargin - 2;

  body.setBounds(0, 0, width, height);
  body.brush = look.body;
  body.pen = error ? look.error : rgb(96, 128, 160);  // the lighter rim of the game's dialogs
  titleStrip.setBounds(0, 0, width, kTitleHeight);
  titleStrip.brush = error ? look.error : look.body;
  titleStrip.pen = clBlack;
  title.font = Font{FontFace::MSSansSerif, 11, clSilver, false};
  title.setPos(0, 1);
  title.setCaption(" [" + std::string(error ? "!" : "?") + "] " + app.title);

  mark.setBounds(kMargin, textTop, kMarkSide, kMarkSide);
  mark.brush = error ? look.error : look.button;
  mark.pen = clBlack;
  markText.autoSize = false;
  markText.setBounds(kMargin, textTop + (kMarkSide - 20) / 2, kMarkSide, 20);
  markText.alignment = Align::Center;
  markText.font = Font{FontFace::Tahoma, 18, clWhite, true};
  markText.caption = error ? "!" : "i";

  message.setBounds(kMargin + kMarkSide + kMargin, textTop, textWidth, textHeight);

  const int buttonLeft = (width - kButtonWidth) / 2;
  buttonShape.setBounds(buttonLeft, buttonTop, kButtonWidth, kButtonHeight);
  buttonShape.brush = look.button;
  buttonShape.pen = clBlack;
  button.autoSize = false;
  button.setBounds(buttonLeft, buttonTop + 2, kButtonWidth, kButtonHeight - 2);
  button.alignment = Align::Center;
  button.font = Font{FontFace::MSSansSerif, 11, look.buttonText, false};
  button.cursor = Cursor::Hand;
  button.caption = "Gerai";
  button.onClick = [this] { hide(); };
  buttonShape.onClick = [this] { hide(); };

  // Enter answers the one button; Escape dismisses the box, which means the same here.
  onKeyPress = [this](char& ch) {
    if (ch == keys::kEnter || ch == keys::kEscape) hide();
  };
  // The window is moved by its title strip or body, as the game's dialogs are.
  for (Control* c : std::initializer_list<Control*>{&body, &titleStrip, &title, &message})
    c->onMouseDown = [this](int, int, int) { beginMoveDrag(); };
}

void MessageBoxWindow::run(App& app, const std::string& text, Kind kind) {
  MessageBoxWindow box(app, text, kind);
  const Form* over = app.mainWindow;
  if (over && over->visible()) {
    box.centreOver(*over);
  } else {
    box.centreOnScreen();
  }
  box.showModal();
}

}  // namespace ui
