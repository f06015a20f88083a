/*
 * Holds text as bytes of the system code page and counts its characters by walking lead bytes.
 * Every change of the text goes through Store, which reserves room, recounts the characters,
 * measures the text and asks for a repaint. Measuring needs the window's canvas and is repeated
 * when the font, wrapping or layout width changes, and again just before drawing. With auto size
 * on, the measured size becomes the control's size.
 */
#include "engine/text_control.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace VRN {
namespace {

// Store rounds capacity up to a whole step: 300 bytes reserve 512.
constexpr size_t kBufferStep = 256;

// The bytes of the first count characters of text (bytes long); count < 0: all.
size_t BytesOf(const char* text, size_t bytes, int count) {
  size_t at = 0;
  for (int taken = 0; at < bytes && (count < 0 || taken < count); ++taken) {
    // A lead byte in the last position counts as one byte, so the walk never steps past bytes; "A"
    // plus one double-byte character with count 2 gives 3.
    at += ::IsDBCSLeadByte(static_cast<BYTE>(text[at])) && at + 1 < bytes ? 2 : 1;
  }
  return at;
}

int CharactersOf(const char* text, size_t bytes) {
  int count = 0;
  // Steps exactly like BytesOf, so character counts and byte offsets agree.
  for (size_t at = 0; at < bytes; ++count) at += ::IsDBCSLeadByte(static_cast<BYTE>(text[at])) && at + 1 < bytes ? 2 : 1;
  return count;
}

}  // namespace

TextControl::TextControl() = default;

TextControl::~TextControl() = default;

void TextControl::Store(std::string text) {
  // The buffer grows in whole steps, so that typing does not reallocate per character.
  text.reserve((text.size() / kBufferStep + 1) * kBufferStep);
  text_ = std::move(text);
  // The count is taken again from the whole text on every store.
  characters_ = CharactersOf(text_.data(), text_.size());
  Measure();
  RequestRepaint();
}

int TextControl::SetText(const char* text, int length) {
  if (text == nullptr || text[0] == '\0') {
    Store(std::string());
    return 0;
  }
  const size_t bytes = std::strlen(text);
  // A length of 0 or less takes everything, and a length beyond the text stops at its end; SetText
  // does not apply the character limit.
  Store(std::string(text, BytesOf(text, bytes, length > 0 ? length : -1)));
  return characters_;
}

int TextControl::InsertText(int index, const char* text, int length) {
  // An index equal to the count is the end of the text, the same as -1.
  if (text == nullptr || text[0] == '\0' || index < -1 || index > characters_) return 0;
  const size_t bytes = std::strlen(text);
  int count = CharactersOf(text, bytes);
  if (length > 0) count = std::min(count, length);
  // With limit 10 and 8 stored, inserting 5 characters inserts 2; with 10 or more stored, nothing
  // is inserted and 0 is returned.
  if (limit_ > 0) count = std::min(count, std::max(limit_ - characters_, 0));
  if (count == 0) return 0;
  // The character index is turned into a byte offset, so a double-byte character is never split.
  const size_t at = index == -1 ? text_.size() : BytesOf(text_.data(), text_.size(), index);
  // The edit is made on a copy, so text_ stays as it was until Store takes the new string.
  std::string updated = text_;
  updated.insert(at, text, BytesOf(text, bytes, count));
  Store(std::move(updated));
  return count;
}

// A negative limit becomes 0, meaning no limit.
void TextControl::SetCharacterLimit(int limit) { limit_ = std::max(limit, 0); }

uint32_t TextControl::SetColour(uint32_t colour) {
  const uint32_t previous = colour_;
  colour_ = colour;
  RequestRepaint();
  return previous;
}

uint32_t TextControl::SetSecondColour(uint32_t colour) {
  const uint32_t previous = secondColour_;
  secondColour_ = colour;
  RequestRepaint();
  return previous;
}

void TextControl::SetAlignment(int horizontal, int vertical) {
  horizontal_ = horizontal;
  vertical_ = vertical;
  RequestRepaint();
}

void TextControl::SetWordBreak(bool wordBreak) {
  wordBreak_ = wordBreak;
  Measure();
  RequestRepaint();
}

void TextControl::SetLayoutWidth(bool useControlWidth, int fixedWidth) {
  useControlWidth_ = useControlWidth;
  fixedWidth_ = fixedWidth;
  Measure();
  RequestRepaint();
}

void TextControl::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  Measure();
}

HFONT TextControl::SetFont(HFONT font) {
  const HFONT previous = font_;
  font_ = font;
  Measure();
  RequestRepaint();
  return previous;
}

int TextControl::LayoutWidth() const { return useControlWidth_ ? Width() : fixedWidth_; }

void TextControl::Measure() {
  // Text is measured by the window's canvas; a control not yet in a window
  // is measured when it joins one.
  FrameworkWindow* window = Window();
  if (window == nullptr) return;
  Canvas& canvas = window->Surface();
  // The previous font is put back afterwards so the window's shared surface keeps its font.
  const HFONT previous = canvas.SelectFont(font_);
  measured_ = canvas.MeasureText(text_.c_str(), static_cast<int>(text_.size()), LayoutWidth(), wordBreak_);
  canvas.SelectFont(previous);
  // Skipped while CONTROL_RESIZING is set, so a Measure reached during a resize through
  // OnSizeChanged does not set the size again.
  if (autoSize_ && !(LifeCycleBits() & CONTROL_RESIZING)) SetSize(measured_.cx, measured_.cy);
}

// Measures again before drawing, which covers a control that joined a window after its text was
// set.
void TextControl::PrepareDrawing() { Measure(); }

void TextControl::OnSizeChanged(int, int) {
  // Only the control-width layout depends on the size, so a fixed width needs no new measurement.
  if (useControlWidth_) Measure();
}

void TextControl::DrawSelf(Canvas& canvas) {
  DrawSkin(canvas);
  // The skin is drawn even when there is no text.
  if (::IsRectEmpty(&canvas.Clip()) || text_.empty()) return;
  const POINT at = GetPosition();
  int x = at.x;
  int y = at.y;
  // With a width of 100 and text 60 wide, centring adds 20 and right alignment adds 40.
  if (horizontal_ == 0) x += (Width() - measured_.cx) / 2;
  if (horizontal_ == 1) x += Width() - measured_.cx;
  if (vertical_ == 0) y += (Height() - measured_.cy) / 2;
  if (vertical_ == 1) y += Height() - measured_.cy;
  const HFONT previous = canvas.SelectFont(font_);
  canvas.DrawText(text_.c_str(), static_cast<int>(text_.size()), x, y, LayoutWidth(), wordBreak_, colour_,
                  secondColour_);
  canvas.SelectFont(previous);
}

}  // namespace VRN
