// Bitmaps for tests: the pixels of a bitmap handle for comparison, and
// bitmap files written by the test.
#pragma once

#include <windows.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// A bitmap's size and its pixels as 0xRRGGBB, top row first.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  bool operator==(const Picture& other) const {
    return width == other.width && height == other.height && pixels == other.pixels;
  }
  bool operator!=(const Picture& other) const { return !(*this == other); }
};

void PrintTo(const Picture& picture, std::ostream* out);

// The pixels of a bitmap; empty for null or a handle that is no bitmap.
Picture PictureOf(HBITMAP bitmap);

// A picture of one colour (0xRRGGBB).
Picture Solid(int width, int height, uint32_t rgb);

// A 24-bit bitmap file of one colour (0xRRGGBB).
std::string BitmapFile(int width, int height, uint32_t rgb);
