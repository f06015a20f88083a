/*
 * Helpers for the window tests: pumps that dispatch this thread's message queue, and pool textures
 * built from RGBA pictures through a TGA encoding.
 */
#include "frame_fixtures.h"

#include "engine/textures.h"

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  while (!done()) {
    // Unsigned subtraction keeps the elapsed time right even when the tick counter wraps past
    // zero.
    if (GetTickCount() - start > timeoutMs) return false;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
      if (done()) return true;
    }
    // Sleeps up to 2 ms or until new input arrives, so the loop does not spin while done() waits
    // on another thread.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
  }
  return true;
}

void PumpWaiting() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

unsigned MakeTexture(const RgbaPicture& picture) {
  VRN::StartTexturePool();
  const std::string bytes = Tga(picture, 32, true);
  return VRN::CreateTexture(bytes.data(), static_cast<unsigned long>(bytes.size()));
}

RgbaPicture SolidPicture(int width, int height, uint32_t colour) {
  RgbaPicture picture;
  picture.width = width;
  picture.height = height;
  for (int i = 0; i < width * height; ++i) {
    // Bytes go out as R, G, B, A: 0x80FF8000 gives FF, 80, 00, 80.
    picture.rgba.push_back(static_cast<uint8_t>(colour >> 16));
    picture.rgba.push_back(static_cast<uint8_t>(colour >> 8));
    picture.rgba.push_back(static_cast<uint8_t>(colour));
    picture.rgba.push_back(static_cast<uint8_t>(colour >> 24));
  }
  return picture;
}
