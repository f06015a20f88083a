// What the resource tests share: the engine log read back line by line, and
// small images written by the tests themselves in every texture format.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "log_capture.h"

// Straight R, G, B, A bytes, top row first.
struct RgbaPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

// 3 x 2 pixels: opaque red, green, blue on top; white, half-transparent
// orange and a fully transparent pixel below.
RgbaPicture SamplePicture();

// The same picture without its alpha (every pixel opaque).
RgbaPicture Opaque(RgbaPicture picture);

// The premultiplied 0xAARRGGBB form of each pixel, as textures hold them.
std::vector<uint32_t> Premultiplied(const RgbaPicture& picture);

// Image files of a picture.
std::string PngRgba(const RgbaPicture& picture);
std::string Bmp(const RgbaPicture& picture, int bits, bool topDown);
std::string Tga(const RgbaPicture& picture, int bits, bool topDown);
// Colour or grey baseline JPEG of the picture's colours, best quality.
std::string Jpeg(const RgbaPicture& picture, bool grey = false);

// A message-only window that keeps every progress message it receives and
// runs an action for each kPoke message.
class ProgressWindow {
 public:
  static constexpr UINT kMessage = WM_USER + 1;
  static constexpr UINT kPoke = WM_USER + 2;
  using Notes = std::vector<std::pair<WPARAM, LPARAM>>;

  explicit ProgressWindow(std::function<void()> onPoke = nullptr);
  ~ProgressWindow();
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  HWND Handle() const { return window_; }

  // Dispatches what is still queued, then returns (wParam, lParam) of every
  // message from WM_USER on but kPoke, those dispatched during a load
  // included.
  Notes Received();

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND window_ = nullptr;
  std::function<void()> onPoke_;
  Notes received_;
};
