#include "screenshot.h"

#include <png.h>

#include <cstdio>

#include "wincore/gdi.h"

ScreenPixels CaptureWindowArea(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  ScreenPixels pixels;
  pixels.width = rect.right - rect.left;
  pixels.height = rect.bottom - rect.top;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = pixels.width;
  info.bmiHeader.biHeight = -pixels.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  wincore::ClientDC screen(nullptr);
  wincore::CompatibleDC memory(screen);
  void* bits = nullptr;
  wincore::GdiObject<HBITMAP> bitmap(CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap) return {};
  {
    wincore::SelectScope select(memory, bitmap);
    BitBlt(memory, 0, 0, pixels.width, pixels.height, screen, rect.left, rect.top, SRCCOPY | CAPTUREBLT);
    GdiFlush();
  }
  const auto* first = static_cast<const uint32_t*>(bits);
  pixels.bgra.assign(first, first + pixels.width * pixels.height);
  return pixels;
}

bool WritePng(const std::wstring& path, const ScreenPixels& pixels) {
  if (pixels.bgra.empty()) return false;
  FILE* file = _wfopen(path.c_str(), L"wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool written = false;
  std::vector<png_byte> row(pixels.width * 3);
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, pixels.width, pixels.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < pixels.height; ++y) {
      for (int x = 0; x < pixels.width; ++x) {
        const uint32_t pixel = pixels.bgra[y * pixels.width + x];
        row[x * 3] = (pixel >> 16) & 0xFF;
        row[x * 3 + 1] = (pixel >> 8) & 0xFF;
        row[x * 3 + 2] = pixel & 0xFF;
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, info);
    written = true;
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0 && written;
}
