#include "screenshot.h"

#include <png.h>

#include <cstdio>

#include "message_pump.h"
#include "wincore/gdi.h"

namespace {

// Time for the windows below a hidden layered window to repaint.
constexpr DWORD REPAINT_MS = 100;

// The screen's pixels in the rectangle, as a 32-bit top-down DIB holds them.
ScreenPixels Grab(const RECT& rect) {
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

BOOL CALLBACK CollectLayered(HWND window, LPARAM param) {
  if (IsWindowVisible(window) && (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_LAYERED) != 0) {
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
  }
  return TRUE;
}

// The part of a layered window inside the captured rectangle, in the
// capture's coordinates; empty when they do not meet.
RECT PartInCapture(HWND layered, const RECT& capture) {
  RECT rect;
  GetWindowRect(layered, &rect);
  RECT part;
  if (!IntersectRect(&part, &rect, &capture)) return {};
  OffsetRect(&part, -capture.left, -capture.top);
  return part;
}

// Where a display shows a layered window's pixels as they are (an X server
// without a compositor), the screen holds its premultiplied colours with
// the alpha in the top byte; where the system blends them, the top byte is
// zero everywhere.
bool HoldsUnblendedAlpha(const ScreenPixels& pixels, const RECT& part) {
  for (int y = part.top; y < part.bottom; ++y) {
    for (int x = part.left; x < part.right; ++x) {
      if ((pixels.bgra[y * pixels.width + x] >> 24) != 0) return true;
    }
  }
  return false;
}

void SetShown(const std::vector<HWND>& windows, bool shown) {
  for (HWND window : windows) {
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                     (shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  }
}

// Premultiplied source over the destination, per channel. A pixel without
// alpha is the layered window's only when it is empty (premultiplied
// colours never exceed their alpha); otherwise a window over the layered
// one shows there, and it stays.
uint32_t Over(uint32_t source, uint32_t below) {
  if ((source >> 24) == 0) return (source & 0x00FFFFFF) == 0 ? below : source;
  const uint32_t keep = 255 - (source >> 24);
  uint32_t result = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t channel = ((source >> shift) & 0xFF) + (((below >> shift) & 0xFF) * keep + 127) / 255;
    result |= (channel > 255 ? 255 : channel) << shift;
  }
  return result;
}

}  // namespace

ScreenPixels CaptureWindowArea(HWND window) {
  RECT capture;
  GetWindowRect(window, &capture);
  ScreenPixels shown = Grab(capture);
  if (shown.bgra.empty()) return shown;
  std::vector<HWND> layered;
  EnumThreadWindows(GetCurrentThreadId(), CollectLayered, reinterpret_cast<LPARAM>(&layered));
  std::vector<HWND> unblended;
  for (HWND candidate : layered) {
    if (HoldsUnblendedAlpha(shown, PartInCapture(candidate, capture))) unblended.push_back(candidate);
  }
  if (!unblended.empty()) {
    // Blend them over what lies below them, which shows once they hide.
    SetShown(unblended, false);
    PumpMessages(REPAINT_MS);
    const ScreenPixels below = Grab(capture);
    SetShown(unblended, true);
    if (below.bgra.size() != shown.bgra.size()) return {};
    for (HWND top : unblended) {
      const RECT part = PartInCapture(top, capture);
      for (int y = part.top; y < part.bottom; ++y) {
        for (int x = part.left; x < part.right; ++x) {
          uint32_t& pixel = shown.bgra[y * shown.width + x];
          pixel = Over(pixel, below.bgra[y * shown.width + x]);
        }
      }
    }
  }
  for (uint32_t& pixel : shown.bgra) pixel &= 0x00FFFFFF;
  return shown;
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
