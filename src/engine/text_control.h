// A control that shows text in a colour and can size itself to it. Text is
// counted in characters of the system code page: a double-byte character
// (lead byte and trail byte) is one character.
#pragma once

#include <cstdint>
#include <string>

#include "engine/control.h"

namespace VRN {

class TextControl : public Control {
 public:
  TextControl();
  ~TextControl() override;

  // Replaces the text with its first length characters (0: all of it) and
  // measures it. Missing or empty text clears it and gives 0; otherwise the
  // characters stored.
  int SetText(const char* text, int length = 0);
  // Inserts the first length characters of text (0: all) before character
  // index (-1: at the end); an index past the end inserts nothing, and a
  // character limit cuts the insertion to the room left. The characters inserted.
  int InsertText(int index, const char* text, int length = 0);
  const char* Text() const { return text_.c_str(); }
  int CharacterCount() const { return characters_; }
  // 0: no limit.
  void SetCharacterLimit(int limit);

  // Straight 0xAARRGGBB; returns the previous colour.
  uint32_t SetColour(uint32_t colour);
  uint32_t Colour() const { return colour_; }
  // Passed to the canvas with the text: a shadow colour, none when its alpha is 0.
  uint32_t SetSecondColour(uint32_t colour);
  // Horizontal: 0 centre, 1 right, anything else left. Vertical: 0 centre,
  // 1 bottom, anything else top.
  void SetAlignment(int horizontal, int vertical);
  void SetWordBreak(bool wordBreak);
  // Where lines break: at the control's width, or at fixedWidth.
  void SetLayoutWidth(bool useControlWidth, int fixedWidth);
  // With auto size on (the default) the control takes the measured size.
  void SetAutoSize(bool autoSize);
  bool AutoSize() const { return autoSize_; }
  // Null selects the window's default font; returns the previous font. The
  // control does not own the font.
  HFONT SetFont(HFONT font);
  SIZE MeasuredSize() const { return measured_; }

 protected:
  void PrepareDrawing() override;
  void OnSizeChanged(int width, int height) override;
  void DrawSelf(Canvas& canvas) override;

 private:
  int LayoutWidth() const;
  void Measure();
  void Store(std::string text);

  std::string text_;
  int characters_ = 0;
  int limit_ = 0;
  HFONT font_ = nullptr;
  uint32_t colour_ = 0xFFFFFFFF;
  uint32_t secondColour_ = 0;
  int horizontal_ = -1;
  int vertical_ = -1;
  bool wordBreak_ = false;
  bool useControlWidth_ = false;
  int fixedWidth_ = 0;
  bool autoSize_ = true;
  SIZE measured_ = {};
};

}  // namespace VRN
