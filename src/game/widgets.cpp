#include "game/widgets.h"

#include "core/plain_letters.h"

namespace game {

ui::Shape& addShape(ui::Form& f, const std::string& name, int l, int t, int w, int h) {
  auto& s = f.add<ui::Shape>(name);
  s.setBounds(l, t, w, h);
  s.pen = ui::clBlack;  // shapes carry a thin dark outline, so panels and buttons read as such
  return s;
}

ui::Label& addLabel(ui::Form& f, const std::string& name, const std::string& caption, int l, int t,
                    ui::Colour colour, int fontHeight) {
  auto& lab = f.add<ui::Label>(name);
  lab.setPos(l, t);
  lab.font.colour = colour;
  lab.font.height = fontHeight;
  lab.setCaption(caption);
  return lab;
}

ui::Label& addBoxLabel(ui::Form& f, const std::string& name, const std::string& caption, int l, int t,
                       int w, int h, ui::Colour colour, bool wrap) {
  auto& lab = f.add<ui::Label>(name);
  lab.autoSize = false;
  lab.wordWrap = wrap;
  lab.setBounds(l, t, w, h);
  lab.font.colour = colour;
  lab.setCaption(caption);
  return lab;
}

Button addButton(ui::Form& f, const std::string& shapeName, const std::string& labelName,
                 const std::string& caption, int l, int t, int w, int h) {
  auto& s = addShape(f, shapeName, l, t, w, h);
  auto& lab = addBoxLabel(f, labelName, caption, l, t + 2, w, h - 2, kButtonText, false);
  lab.alignment = ui::Align::Center;
  lab.cursor = ui::Cursor::Hand;
  return Button{s, lab};
}

void dragBy(ui::Control& c) {
  c.onMouseDown = [&c](int, int, int) { c.owner().beginMoveDrag(); };
}

void plainLetters(std::string& text) { text = core::ToPlainLetters(text); }
void plainLetters(ui::Label& label) { label.setCaption(core::ToPlainLetters(label.caption)); }
void plainLetters(ui::CheckBox& box) { plainLetters(box.caption); }

}  // namespace game
