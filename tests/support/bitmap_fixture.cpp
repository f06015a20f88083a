/*
 * Builds the pictures that tests compare bitmaps against. PictureOf reads a bitmap handle back
 * through GetDIBits as 32-bit top-down rows and keeps only the colour bytes, so it equals a Solid
 * picture of the same size and colour. PrintTo lets gtest show a mismatch as rows of hex pixels.
 * BitmapFile builds the bytes of a one-colour 24-bit BMP file for tests that load bitmaps from
 * disk.
 */
#include "bitmap_fixture.h"

void PrintTo(const Picture& picture, std::ostream* out) {
  *out << picture.width << "x" << picture.height << std::hex;
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    *out << (i % picture.width == 0 ? "\n  " : " ") << picture.pixels[i];
  }
  *out << std::dec;
}

Picture PictureOf(HBITMAP bitmap) {
  Picture picture;
  BITMAP info = {};
  // Null, or a handle GetObjectA cannot describe, gives the empty 0x0 picture.
  if (bitmap == nullptr || ::GetObjectA(bitmap, sizeof info, &info) == 0) return picture;
  picture.width = info.bmWidth;
  picture.height = info.bmHeight;
  picture.pixels.resize(static_cast<size_t>(info.bmWidth) * info.bmHeight);
  BITMAPINFO format = {};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = info.bmWidth;
  // A negative height asks GetDIBits for top-down rows, so pixels[0] is the top-left pixel.
  format.bmiHeader.biHeight = -info.bmHeight;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  HDC screen = ::GetDC(nullptr);
  ::GetDIBits(screen, bitmap, 0, info.bmHeight, picture.pixels.data(), &format, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  // Read as little-endian words, 32-bit BI_RGB pixels hold colour in the low three bytes; the mask
  // clears the top byte so that only colour takes part in comparisons.
  for (uint32_t& pixel : picture.pixels) pixel &= 0xFFFFFF;
  return picture;
}

Picture Solid(int width, int height, uint32_t rgb) {
  return Picture{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, rgb)};
}

// A 24-bit bitmap file of one colour (0xRRGGBB).
std::string BitmapFile(int width, int height, uint32_t rgb) {
  // Rows of 24-bit pixels are padded to a multiple of four bytes: width 5 needs 15 bytes and gets
  // a stride of 16.
  const int stride = (width * 3 + 3) & ~3;
  const int pixelBytes = stride * height;
  BITMAPFILEHEADER file = {};
  BITMAPINFOHEADER header = {};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof header;
  file.bfSize = file.bfOffBits + pixelBytes;
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
  bytes.append(reinterpret_cast<const char*>(&header), sizeof header);
  std::string row(stride, '\0');
  for (int x = 0; x < width; ++x) {
    // File pixels are stored blue, green, red, so 0xRRGGBB is written low byte first.
    row[x * 3] = static_cast<char>(rgb & 0xFF);
    row[x * 3 + 1] = static_cast<char>((rgb >> 8) & 0xFF);
    row[x * 3 + 2] = static_cast<char>((rgb >> 16) & 0xFF);
  }
  // Every row is the same, so the bottom-up row order of a positive height does not matter.
  for (int y = 0; y < height; ++y) bytes += row;
  return bytes;
}

