// The controls: how each paints itself and reacts to input of its own.
#include <algorithm>

#include "core/cp1257.h"
#include "ui/backend.h"
#include "ui/canvas.h"

namespace ui {

using detail::Access;

namespace {

constexpr Colour kHighlight = rgb(0, 0, 128);  // the background of selected text, navy
constexpr Colour kFrameDark = rgb(128, 128, 128);
constexpr Colour kScrollTrack = rgb(224, 224, 224);
constexpr Colour kScrollThumb = rgb(160, 160, 160);
constexpr int kScrollBarWidth = 12;

// Lower case within code page 1257: ASCII and the accented capitals 0xC0..0xDE.
unsigned char lowerCp1257(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);
  if (c == 0xA8 || c == 0xAA || c == 0xAF) return static_cast<unsigned char>(c + 0x10);
  return c;
}

}  // namespace

namespace detail {

bool lessNoCase(const std::string& a, const std::string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = lowerCp1257(static_cast<unsigned char>(a[i]));
    unsigned char y = lowerCp1257(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

bool equalNoCase(char a, char b) {
  return lowerCp1257(static_cast<unsigned char>(a)) == lowerCp1257(static_cast<unsigned char>(b));
}

}  // namespace detail

// ---------------------------------------------------------------------------------------
// Label

void Label::setCaption(std::string c) {
  caption = std::move(c);
  adjustSize();
}

void Label::adjustSize() {
  measuredKey_ = caption + '\0' + std::to_string(static_cast<int>(font.face)) + '/' + std::to_string(font.height) +
                 (font.bold ? "b" : "r");
  if (!autoSize || wordWrap) return;
  auto& text = Access::text(owner().app());
  auto lines = detail::layoutLines(caption, 0, [&](const std::string& s) { return text.width(font, s); });
  int w = 0;
  for (const auto& l : lines) w = std::max(w, text.width(font, l));
  const int h = static_cast<int>(lines.size()) * text.lineHeight(font);
  if (alignment == Align::Right) left += width - w;
  width = w;
  height = h;
}

void Label::updateLayout() {
  if (!autoSize || wordWrap) return;
  const std::string key = caption + '\0' + std::to_string(static_cast<int>(font.face)) + '/' +
                          std::to_string(font.height) + (font.bold ? "b" : "r");
  if (key != measuredKey_) adjustSize();
}

void Label::paint(Canvas& canvas) const {
  if (!transparent) canvas.fillRect(left, top, width, height, background);
  auto lines = detail::layoutLines(caption, wordWrap ? width : 0,
                                   [&](const std::string& s) { return canvas.textWidth(font, s); });
  const int lh = canvas.lineHeight(font);
  int y = top;
  for (const auto& line : lines) {
    if (y >= top + height) break;
    int x = left;
    if (alignment != Align::Left) {
      const int w = canvas.textWidth(font, line);
      x = alignment == Align::Center ? left + (width - w) / 2 : left + width - w;
    }
    canvas.drawText(font, line, x, y);
    y += lh;
  }
}

// ---------------------------------------------------------------------------------------
// Shape, Image

void Shape::paint(Canvas& canvas) const {
  canvas.fillRect(left, top, width, height, brush);
  if (pen) canvas.frameRect(left, top, width, height, *pen);
}

void Image::setPicture(std::shared_ptr<const core::Bitmap> p) {
  picture = std::move(p);
  if (autoSize && picture) {
    width = picture->width;
    height = picture->height;
  }
}

void Image::paint(Canvas& canvas) const {
  if (picture) canvas.drawBitmap(*picture, left, top);
}

// ---------------------------------------------------------------------------------------
// CheckBox

void CheckBox::paint(Canvas& canvas) const {
  canvas.fillRect(left, top, width, height, background);
  constexpr int box = 13;
  const int bx = left, by = top + (height - box) / 2;
  canvas.fillRect(bx, by, box, box, clWhite);
  canvas.frameRect(bx, by, box, box, kFrameDark);
  canvas.fillRect(bx + 1, by + 1, box - 2, 1, clBlack);
  canvas.fillRect(bx + 1, by + 1, 1, box - 2, clBlack);
  if (checked) {
    // The tick: seven columns, each three pixels tall, down two steps and up four.
    static constexpr int rise[7] = {2, 3, 4, 3, 2, 1, 0};
    for (int i = 0; i < 7; ++i) canvas.fillRect(bx + 3 + i, by + 3 + rise[i], 1, 3, clBlack);
  }
  const int lh = canvas.lineHeight(font);
  canvas.drawText(font, caption, bx + box + 4, top + (height - lh) / 2);
}

// ---------------------------------------------------------------------------------------
// Edit

bool Edit::keyDown(int vk) {
  // Moving the caret ends the whole-text selection; the caret itself stays at the end.
  if (vk >= keys::kEnd && vk <= keys::kDown) allSelected = false;
  return false;
}

bool Edit::keyPress(char ch) {
  if (onKeyPress) onKeyPress(ch);
  if (ch == 0) return true;
  if (ch == keys::kBackspace) {
    if (allSelected) text.clear();
    else if (!text.empty()) text.pop_back();
    allSelected = false;
    return true;
  }
  if (static_cast<unsigned char>(ch) < 32) return true;  // Enter and other controls change no text
  if (allSelected) {
    text.clear();
    allSelected = false;
  }
  if (maxLength > 0 && static_cast<int>(text.size()) >= maxLength) return true;
  text += ch;
  return true;
}

bool Edit::mousePress(int button, int, int) {
  if (button == mbLeft) allSelected = false;
  return true;
}

void Edit::focusEnter(bool byMouse) { allSelected = !byMouse && !text.empty(); }

void Edit::paint(Canvas& canvas) const {
  canvas.fillRect(left, top, width, height, background);
  canvas.frameRect(left, top, width, height, kFrameDark);
  const int lh = canvas.lineHeight(font);
  const int x = left + 3, y = top + (height - lh) / 2;
  const bool focused = owner().focused() == this;
  const int w = canvas.textWidth(font, text);
  if (focused && allSelected && !text.empty()) {
    canvas.fillRect(x, y, w, lh, kHighlight);
    canvas.drawText(font, clWhite, text, x, y);
  } else {
    canvas.drawText(font, text, x, y);
  }
  if (focused && !allSelected) canvas.fillRect(x + w, y, 1, lh, font.colour);
}

// ---------------------------------------------------------------------------------------
// ListBox, FileListBox

void ListBox::addItem(std::string s) {
  if (!sorted) {
    items.push_back(std::move(s));
    return;
  }
  auto pos = std::upper_bound(items.begin(), items.end(), s, detail::lessNoCase);
  const int index = static_cast<int>(pos - items.begin());
  items.insert(pos, std::move(s));
  if (itemIndex >= index) ++itemIndex;
}

int ListBox::visibleRows() const { return std::max(1, (height - 2) / std::max(1, itemHeight)); }

bool ListBox::mousePress(int button, int x, int y) {
  const int rows = visibleRows();
  const int count = static_cast<int>(items.size());
  if (count > rows && x >= width - 1 - kScrollBarWidth) {
    // The scroll bar pages; it does not select or click.
    topIndex += y < height / 2 ? -rows : rows;
    topIndex = std::clamp(topIndex, 0, count - rows);
    return false;
  }
  if (button != mbLeft) return true;
  const int row = topIndex + (y - 1) / std::max(1, itemHeight);
  if (y >= 1 && row >= 0 && row < count) itemIndex = row;
  return true;
}

bool ListBox::wheel(int lines) {
  const int count = static_cast<int>(items.size());
  const int rows = visibleRows();
  if (count <= rows) return false;
  const int before = topIndex;
  topIndex = std::clamp(topIndex - lines * 3, 0, count - rows);
  return topIndex != before;
}

void ListBox::paint(Canvas& canvas) const {
  canvas.fillRect(left, top, width, height, background);
  canvas.frameRect(left, top, width, height, kFrameDark);
  const int count = static_cast<int>(items.size());
  const int rows = visibleRows();
  const bool scroll = count > rows;
  const int first = std::clamp(topIndex, 0, std::max(0, count - 1));
  const int textRight = left + width - 1 - (scroll ? kScrollBarWidth : 0);
  const int lh = canvas.lineHeight(font);
  canvas.setClip(left + 1, top + 1, textRight - left - 1, height - 2);
  for (int i = first, y = top + 1; i < count && y < top + height - 1; ++i, y += itemHeight) {
    const int ty = y + (itemHeight - lh) / 2;
    if (i == itemIndex) {
      canvas.fillRect(left + 1, y, textRight - left - 1, itemHeight, kHighlight);
      canvas.drawText(font, clWhite, items[static_cast<std::size_t>(i)], left + 3, ty);
    } else {
      canvas.drawText(font, items[static_cast<std::size_t>(i)], left + 3, ty);
    }
  }
  canvas.setClip(left, top, width, height);
  if (scroll) {
    const int trackX = textRight, trackY = top + 1, trackH = height - 2;
    canvas.fillRect(trackX, trackY, kScrollBarWidth, trackH, kScrollTrack);
    const int thumbH = std::max(8, trackH * rows / count);
    const int thumbY = trackY + (trackH - thumbH) * first / std::max(1, count - rows);
    canvas.fillRect(trackX + 2, std::min(thumbY, trackY + trackH - thumbH), kScrollBarWidth - 4, thumbH, kScrollThumb);
  }
}

// ---------------------------------------------------------------------------------------
// Memo

void Memo::paint(Canvas& canvas) const {
  canvas.fillRect(left, top, width, height, background);
  const int lh = canvas.lineHeight(font);
  const int x = left + 2;
  int y = top + 1;
  for (const auto& source : lines) {
    auto shown = detail::layoutLines(source, wordWrap ? width - 4 : 0,
                                     [&](const std::string& s) { return canvas.textWidth(font, s); });
    for (const auto& line : shown) {
      if (y >= top + height) return;
      canvas.drawText(font, line, x, y);
      y += lh;
    }
  }
}

}  // namespace ui
