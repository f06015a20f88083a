// The off-screen drawing surface of every painter of the view: it covers
// the target's clip box, keeps the target's coordinates, and copies itself
// to the target in one blit when it goes. Skin images are blended onto it
// with their per-pixel alpha.
#pragma once

#include <windows.h>

class SkinImage;

class MemoryDC {
 public:
  // Off-screen: a 32-bit bitmap of the clip box's size with the window
  // origin moved to the clip box's top-left. Otherwise it draws on target.
  MemoryDC(HDC target, bool offScreen);
  ~MemoryDC();
  MemoryDC(const MemoryDC&) = delete;
  MemoryDC& operator=(const MemoryDC&) = delete;

  operator HDC() const { return dc_; }
  const RECT& ClipBox() const { return clip_; }

  // The image at its natural size at (x, y), with a constant alpha on top of
  // its own. Nothing when the image or its surface is missing.
  void DrawImage(const SkinImage* image, int x, int y, BYTE alpha);
  // The image scaled to rect.
  void DrawImageStretched(const SkinImage* image, const RECT& rect, BYTE alpha);
  // The whole bitmap at its natural size, leaving out pixels of the key colour.
  void DrawBitmapKeyed(HBITMAP bitmap, int x, int y, COLORREF key);
  // Fills rect with a gradient from top to bottom colour.
  void VerticalGradient(const RECT& rect, COLORREF top, COLORREF bottom);
  // Size of text in the font selected now.
  SIZE TextExtent(const char* text, int length = -1) const;

 private:
  void Blend(const SkinImage* image, int x, int y, int width, int height, BYTE alpha);
  // Keyed copy straight into the off-screen pixels; false when it cannot.
  bool CopyKeyed(HBITMAP bitmap, const BITMAP& info, int x, int y, COLORREF key);

  HBITMAP bitmap_ = nullptr;
  unsigned* pixels_ = nullptr;  // off-screen: top-down rows of BGRA
  HGDIOBJ previousBitmap_ = nullptr;
  HDC target_;
  RECT clip_ = {};
  bool offScreen_;
  int clipResult_ = ERROR;
  BLENDFUNCTION blend_ = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  HDC dc_;
};
