// PNG files written by the tests themselves with libpng.
#pragma once

#include <png.h>

#include <string>
#include <vector>

struct PngImage {
  int width = 0;
  int height = 0;
  int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  int bitDepth = 8;
  // Rows top to bottom, packed in the PNG's own sample layout.
  std::vector<png_byte> samples;
  std::vector<png_color> palette;
  std::vector<png_byte> transparency;  // tRNS entries for a palette image
};

// An 8-bit RGBA image from R, G, B, A bytes, top row first.
PngImage RgbaImage(int width, int height, const std::vector<png_byte>& rgba);

// The bytes of a PNG file; empty when libpng refused the image.
std::string EncodePng(const PngImage& image);

// The PNG with a text chunk inserted after its header that claims `length`
// bytes of data, none of which follow: the chunk's length field lies.
std::string WithLyingTextChunk(const std::string& png, unsigned long length);
