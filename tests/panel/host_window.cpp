/*
 * Test windows for the panel. A top-level host window records each WM_GAMETREE_NOTIFY it receives.
 * A child window counts WM_NOTIFY and answers with NOTIFY_ANSWER. Helpers count the thread's
 * windows and capture a window's pixels. Both window classes are registered on first use, and each
 * window reaches its C++ object through GWLP_USERDATA, set from the create parameter on
 * WM_NCCREATE.
 */
#include "host_window.h"

namespace {

constexpr const char* kHostClass = "GameListTestHost";
constexpr const char* kTargetClass = "GameListTestNotifyTarget";

void RegisterOnce(const char* name, WNDPROC proc) {
  WNDCLASSA existing = {};
  // Registering the same class name twice fails, so a class registered by an earlier object is
  // reused as it is.
  if (::GetClassInfoA(::GetModuleHandleA(nullptr), name, &existing)) return;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = proc;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = name;
  ::RegisterClassA(&wc);
}

template <typename Object>
Object* ObjectOf(HWND hwnd, UINT message, LPARAM lParam) {
  // The object pointer passed to CreateWindowExA arrives in lpCreateParams. Messages handled
  // before this one find no object and go to DefWindowProcA.
  if (message == WM_NCCREATE) {
    ::SetWindowLongPtrA(hwnd, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
  }
  return reinterpret_cast<Object*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

BOOL CALLBACK CountChildren(HWND, LPARAM count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND window, LPARAM count) {
  ++*reinterpret_cast<int*>(count);
  ::EnumChildWindows(window, CountChildren, count);
  return TRUE;
}

}  // namespace

HostWindow::HostWindow() {
  RegisterOnce(kHostClass, Proc);
  hwnd_ = ::CreateWindowExA(0, kHostClass, "Lobby", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 400, 600,
                            nullptr, nullptr, ::GetModuleHandleA(nullptr), this);
}

HostWindow::~HostWindow() { ::DestroyWindow(hwnd_); }

LRESULT CALLBACK HostWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  HostWindow* host = ObjectOf<HostWindow>(hwnd, message, lParam);
  if (host != nullptr && message == WM_GAMETREE_NOTIFY) {
    // lParam points to a record laid out as code, node pointer, flag, and wParam carries the
    // sending window.
    struct Record {
      int32_t code;
      GameNode* node;
      int32_t flag;
    };
    const auto* record = reinterpret_cast<const Record*>(lParam);
    // The fields are copied at once, since only the values are kept and the record itself is not
    // held.
    host->notifications_.push_back({record->code, record->node, record->flag, reinterpret_cast<HWND>(wParam)});
    return 0;
  }
  return ::DefWindowProcA(hwnd, message, wParam, lParam);
}

NotifyTarget::NotifyTarget(HWND parent) {
  RegisterOnce(kTargetClass, Proc);
  hwnd_ = ::CreateWindowExA(0, kTargetClass, "", WS_CHILD, 0, 0, 10, 10, parent, nullptr,
                            ::GetModuleHandleA(nullptr), this);
}

NotifyTarget::~NotifyTarget() { ::DestroyWindow(hwnd_); }

LRESULT CALLBACK NotifyTarget::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  NotifyTarget* target = ObjectOf<NotifyTarget>(hwnd, message, lParam);
  if (target != nullptr && message == WM_NOTIFY) {
    ++target->received_;
    // Each WM_NOTIFY is counted and answered with the same fixed value, whatever its code.
    return NOTIFY_ANSWER;
  }
  return ::DefWindowProcA(hwnd, message, wParam, lParam);
}

// Counts each top-level window of this thread plus all of its descendants, because
// EnumChildWindows also walks nested children.
int ThreadWindowCount() {
  int count = 0;
  ::EnumThreadWindows(::GetCurrentThreadId(), CountTopLevel, reinterpret_cast<LPARAM>(&count));
  return count;
}

std::vector<uint32_t> WindowPixels(HWND window, int x, int y, int width, int height) {
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  MSG message;
  while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&message);
  BITMAPINFO format = {};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = width;
  // A negative height makes the DIB top-down, so the first pixel is the top-left one and rows
  // follow in reading order.
  format.bmiHeader.biHeight = -height;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC memory = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  HDC screen = ::GetDC(window);
  ::BitBlt(memory, 0, 0, width, height, screen, x, y, SRCCOPY);
  ::ReleaseDC(window, screen);
  const auto* first = static_cast<const uint32_t*>(bits);
  std::vector<uint32_t> pixels(first, first + static_cast<size_t>(width) * height);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
  ::DeleteObject(bitmap);
  // Clears the top byte, which holds no colour, so pixels compare as 0x00RRGGBB.
  for (uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
  return pixels;
}
