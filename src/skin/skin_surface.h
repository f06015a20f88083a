// A decoded skin image: a 32-bit top-down DIB section that stays selected
// into its own memory DC, so painters can AlphaBlend rectangles of it onto
// any DC. Pixels are premultiplied BGRA, as per-pixel AlphaBlend requires.
#pragma once

#include <windows.h>

class SkinSurface {
 public:
  // Makes the DIB section and its memory DC; when the DIB section cannot be
  // made the surface stays empty (Bitmap() and Pixels() are null).
  SkinSurface(int width, int height);
  virtual ~SkinSurface();
  SkinSurface(const SkinSurface&) = delete;
  SkinSurface& operator=(const SkinSurface&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Bytes per row: width * 4.
  int Stride() const { return stride_; }
  // First byte of the top row.
  unsigned char* Pixels() const { return pixels_; }
  HBITMAP Bitmap() const { return bitmap_; }
  // Memory DC with the bitmap selected; the source of every blend.
  HDC Dc() const { return dc_; }
  const BITMAPINFO& BitmapInfo() const { return bitmapInfo_; }

 private:
  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
  unsigned char* pixels_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previousBitmap_ = nullptr;
  HDC dc_ = nullptr;
  BITMAPINFO bitmapInfo_ = {};
};

// Decodes an 8-bit RGBA PNG file into a new surface owned by the caller.
// Null when the file cannot be read, is not 8-bit RGBA (palette, grey, RGB
// and 16-bit images are refused, not converted), is corrupt or truncated,
// or the DIB section cannot be made.
SkinSurface* LoadPng(const char* path);
