// The host window as it appears on the screen, popups over it included,
// written as a PNG image.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct ScreenPixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> bgra;  // top-down rows, 0x00RRGGBB
};

// The screen's pixels inside the window's rectangle (frame included), with
// this thread's layered windows over it (the menu's shadow) blended in.
ScreenPixels CaptureWindowArea(HWND window);

// Writes the pixels as an 8-bit RGB PNG; false when the file cannot be
// written.
bool WritePng(const std::wstring& path, const ScreenPixels& pixels);
