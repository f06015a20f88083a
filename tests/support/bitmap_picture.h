// Bitmaps in tests: a bitmap's pixels read back for comparison, and bitmap
// files of one colour written as fixtures.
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

// The pixels of a bitmap; an empty picture for none.
Picture PictureOf(HBITMAP bitmap);

// A picture of one colour.
Picture Solid(int width, int height, uint32_t rgb);

// A 24-bit bitmap file of one colour (0xRRGGBB).
std::string BitmapFile(int width, int height, uint32_t rgb);
