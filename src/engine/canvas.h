// The drawing surface of a framework window: premultiplied 32-bit pixels
// (a top-down DIB section with its own memory DC) of the window's client
// size. Textures of the texture pool are blended into it by our own code,
// so every pixel is exact; text is drawn by GDI into a coverage mask and
// composited in its colour, so the surface's alpha stays right. One blit
// presents a rectangle of it to the window.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "wincore/gdi.h"

class SkinSurface;

namespace VRN {

struct Texture;

// Blend modes: how a source pixel s (premultiplied, already scaled by the
// constant alpha) meets the destination pixel d, channel by channel.
constexpr int BLEND_NORMAL = 1;    // s + d * (1 - s.a): painting over, the default
constexpr int BLEND_ADD = 2;       // s + d, saturating: glows and highlights
constexpr int BLEND_MULTIPLY = 3;  // s * d + s * (1 - d.a) + d * (1 - s.a): shading
constexpr int BLEND_COPY = 4;      // s: the destination is replaced, alpha included

// The font every canvas starts with: "宋体", 12 pixels, regular.
HFONT CreateDefaultFont();

class Canvas {
 public:
  Canvas();
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // Makes the surface width x height (both at least 1), cleared to 0, and
  // resets the clip to all of it. False (the old surface kept) when it cannot
  // be made.
  bool Resize(int width, int height);
  int Width() const;
  int Height() const;
  // The pixels, top row first, 0xAARRGGBB premultiplied; null before Resize.
  const uint32_t* Pixels();
  uint32_t Pixel(int x, int y);

  // Drawing is limited to rect (cut to the surface); returns the previous clip.
  RECT SetClip(const RECT& rect);
  const RECT& Clip() const { return clip_; }

  // Fills the clip with colour (straight 0xAARRGGBB, premultiplied here).
  // The fill is done when something first needs those pixels, and not at
  // all when an opaque drawing covers the whole area first.
  void Clear(uint32_t colour);

  // The blend mode of what is drawn next; mode outside 1-4 changes nothing.
  // Returns the previous mode.
  int SetBlendMode(int mode);
  int BlendMode() const { return blendMode_; }

  // Draws source (null: all) of the texture stretched over dest, nearest
  // pixel, with its pixels scaled by alpha. The source is cut to the
  // texture; a missing texture or an empty rectangle draws nothing.
  void DrawTexture(unsigned texture, const RECT* source, const RECT& dest, BYTE alpha = 255);

  // The font text is measured and drawn in (null: the default font);
  // returns the previous one (null when it was the default). The canvas
  // does not own the fonts it is given.
  HFONT SelectFont(HFONT font);
  HFONT DefaultFont() const;

  // The size of length bytes of text (length < 0: up to its NUL) in the
  // selected font. With wordBreak, lines break at words to fit
  // layoutWidth; without, layoutWidth plays no part and the text is one line.
  SIZE MeasureText(const char* text, int length, int layoutWidth, bool wordBreak);

  // Draws the text with its top left at (x, y), laid out as MeasureText
  // does, in colour (straight 0xAARRGGBB). A second colour whose alpha is
  // not 0 is a shadow drawn first, one pixel right and below.
  void DrawText(const char* text, int length, int x, int y, int layoutWidth, bool wordBreak,
                uint32_t colour, uint32_t secondColour = 0);

  // Copies rect of the surface to the same place on target with one blit.
  void Present(HDC target, const RECT& rect);

 private:
  // What the coverage mask was drawn from.
  struct MaskKey {
    std::string text;
    LOGFONTA font = {};
    int layoutWidth = 0;
    bool wordBreak = false;
  };

  // An opaque texture's rows stretched to one width: every destination
  // row of a stretched draw is a copy of one of them, and frames that draw
  // the same stretch again copy them without stretching.
  struct StretchedRows {
    uint64_t serial = 0;  // of the texture; 0: unused
    RECT source = {};
    long long destWidth = 0;
    int offset = 0;  // first column drawn, counted from the destination's left
    int count = 0;   // columns drawn
    std::vector<uint32_t> pixels;  // count pixels per source row
    unsigned lastUse = 0;
  };

  HFONT CurrentFont() const;
  bool MaskMatches(const char* text, int length, const LOGFONTA& font, int layoutWidth, bool wordBreak) const;
  UINT TextFormat(bool wordBreak) const;
  bool PrepareMask(int width, int height);
  void KeepCoverage(int width, int height);
  void CompositeMask(int x, int y, uint32_t colour);
  // Does the deferred clear, or drops it when covered (may be null) holds
  // all of it: what is drawn there next replaces every pixel.
  void ResolveClear(const RECT* covered);
  void FillRect(const RECT& rect, uint32_t pixel);
  void MapColumns(const RECT& from, long long destWidth, int offset, int count);
  const uint32_t* Stretched(const Texture& image, const RECT& from, long long destWidth, int offset, int count);
  void CopyRows(const Texture& image, const RECT& from, const RECT& dest, const RECT& area);

  std::unique_ptr<SkinSurface> surface_;
  std::unique_ptr<SkinSurface> mask_;  // the last text drawn, white on black, grown as needed
  MaskKey maskKey_;
  SIZE maskSize_ = {};
  bool maskValid_ = false;
  struct Coverage {
    int x;
    int y;
    uint32_t amount;  // 1-255
  };
  std::vector<Coverage> coverage_;  // the mask pixels the glyphs cover, row by row
  uint32_t inkByCoverage_[256] = {};  // the text colour premultiplied and scaled by each coverage
  uint32_t inkColour_ = 0;
  bool inkReady_ = false;
  std::vector<int> columns_;  // source column of each destination column, reused
  StretchedRows stretched_[4];
  unsigned stretchUses_ = 0;
  RECT pendingClear_ = {};  // cleared but not yet filled
  uint32_t pendingPixel_ = 0;
  RECT clip_ = {};
  int blendMode_ = BLEND_NORMAL;
  wincore::Font defaultFont_;
  HFONT font_ = nullptr;  // null: the default
};

}  // namespace VRN
