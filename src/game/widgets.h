// Small builders for the controls every window of the game is made of: framed bodies, title
// strips, text labels and buttons (a centred label with the hand cursor on a coloured shape).
#pragma once

#include <string>

#include "ui/ui.h"

namespace game {

inline constexpr ui::Colour kButtonText = ui::rgb(187, 187, 187);
inline constexpr ui::Colour kGreyText = ui::rgb(178, 178, 178);

ui::Shape& addShape(ui::Form& f, const std::string& name, int l, int t, int w, int h);
ui::Label& addLabel(ui::Form& f, const std::string& name, const std::string& caption, int l, int t,
                    ui::Colour colour = kGreyText, int fontHeight = 11);
// A label with a fixed box (no auto size), optionally word-wrapped.
ui::Label& addBoxLabel(ui::Form& f, const std::string& name, const std::string& caption, int l, int t,
                       int w, int h, ui::Colour colour = kGreyText, bool wrap = true);
struct Button {
  ui::Shape& shape;
  ui::Label& label;
  void show(bool on) { shape.visible = on; label.visible = on; }
};
Button addButton(ui::Form& f, const std::string& shapeName, const std::string& labelName,
                 const std::string& caption, int l, int t, int w, int h);
// Pressing a mouse button on `c` drags its window.
void dragBy(ui::Control& c);
// The letter fallback on a caption in place: Lithuanian letters to plain Latin ones.
void plainLetters(std::string& text);
void plainLetters(ui::Label& label);
void plainLetters(ui::CheckBox& box);

}  // namespace game
