// A soft drop shadow under a top-level window (the popup menu): a layered,
// click-through popup of its own that follows the window's shape,
// position, size and visibility, repainted in software once per change.
// It stays off while desktop composition is on (the system then draws
// shadows itself).
#pragma once

#include <windows.h>

// How a shadow looks; the defaults are the menu's.
struct ShadowLook {
  BYTE darkness = 150;     // alpha where the shadow is solid
  signed char sharpness = 5;  // width of the blurred fringe
  signed char size = 0;    // how much larger (or smaller) than the window on each side
  signed char xOffset = 5;
  signed char yOffset = 5;
  COLORREF colour = RGB(0, 0, 0);
};

// The shadow of a width x height window shaped by region (null: the whole
// rectangle, in window coordinates) written into pixels: (width + 2 size)
// x (height + 2 size) premultiplied BGRA in bottom-up rows, all zero on
// entry. Transparent wherever the window itself will cover it.
void ComputeShadow(const ShadowLook& look, HRGN region, int width, int height, unsigned* pixels);

class DropShadow {
 public:
  // Status bits.
  enum : BYTE { kEnabled = 1, kShadowVisible = 2, kWindowVisible = 4, kDisabledByComposition = 8 };

  // Once per process, with the module that registers the window class:
  // resolves UpdateLayeredWindow (false without it, or when called again)
  // and DwmIsCompositionEnabled when dwmapi.dll is there.
  static bool Initialize(HINSTANCE instance);

  DropShadow() = default;
  // Gives the window its procedure back when it outlives the shadow.
  ~DropShadow();
  DropShadow(const DropShadow&) = delete;
  DropShadow& operator=(const DropShadow&) = delete;

  // Attaches the shadow to window: makes the shadow window and follows the
  // window's messages from now on. Nothing without UpdateLayeredWindow.
  void Create(HWND window);
  // Shows or hides the shadow to match the window and the composition.
  void Show(HWND window);
  // Computes the shadow for the window's present shape and presents it.
  void Update(HWND window);

  HWND ShadowWindow() const { return shadow_; }
  BYTE Status() const { return status_; }
  const ShadowLook& Look() const { return look_; }

 private:
  static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void OnSize(HWND hwnd, WPARAM type, LPARAM size);
  void OnShowWindow(HWND hwnd, bool showing);
  void OnCompositionChanged(HWND hwnd);
  bool Active() const { return (status_ & kEnabled) != 0 && (status_ & kDisabledByComposition) == 0; }

  HWND shadow_ = nullptr;
  HWND window_ = nullptr;
  WNDPROC previousProc_ = nullptr;
  BYTE status_ = 0;
  ShadowLook look_;
  LPARAM lastSize_ = 0;
  bool updateOnPaint_ = false;
};
