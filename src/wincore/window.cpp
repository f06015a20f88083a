#include "wincore/window.h"

#include <commctrl.h>

#include "wincore/module.h"

namespace wincore {
namespace {

bool RegisterOnce(const WindowClass& windowClass, WNDPROC proc) {
  HINSTANCE instance = CodeModule();
  WNDCLASSEXA existing = {};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExA(instance, windowClass.name, &existing)) return true;
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.style = windowClass.style;
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hIcon = windowClass.icon;
  if (!windowClass.noCursor) {
    wc.hCursor = windowClass.cursor != nullptr ? windowClass.cursor : LoadCursor(nullptr, IDC_ARROW);
  }
  wc.hbrBackground = windowClass.background;
  wc.lpszClassName = windowClass.name;
  return RegisterClassExA(&wc) != 0;
}

// The object CreateSubclassed is creating a window for, until the creation
// hook has attached it (windows are made on the user-interface thread only).
Window* windowBeingCreated = nullptr;

}  // namespace

Window::~Window() {
  if (IsAlive()) {
    HWND hwnd = hwnd_;
    Detach();
    ::DestroyWindow(hwnd);
  }
}

void Window::Destroy() {
  if (IsAlive()) ::DestroyWindow(hwnd_);
}

HWND Window::CreateOwn(const WindowClass& windowClass, DWORD exStyle, const char* title,
                       DWORD style, const RECT& rect, HWND parent, HMENU idOrMenu) {
  if (hwnd_ != nullptr || !RegisterOnce(windowClass, OwnProc)) return nullptr;
  // OwnProc binds this object on WM_NCCREATE from the creation parameter.
  HWND hwnd = ::CreateWindowExA(exStyle, windowClass.name, title, style, rect.left, rect.top,
                                rect.right - rect.left, rect.bottom - rect.top, parent, idOrMenu,
                                CodeModule(), this);
  return hwnd != nullptr ? hwnd_ : nullptr;
}

HWND Window::CreateSubclassed(const char* className, DWORD exStyle, const char* title, DWORD style,
                              const RECT& rect, HWND parent, HMENU idOrMenu) {
  if (hwnd_ != nullptr) return nullptr;
  // A creation hook sees the window before any message reaches it.
  HHOOK hook = ::SetWindowsHookExA(WH_CBT, &Window::CreationHook, nullptr, ::GetCurrentThreadId());
  if (hook == nullptr) return nullptr;
  Window* outer = windowBeingCreated;
  windowBeingCreated = this;
  HWND hwnd = ::CreateWindowExA(exStyle, className, title, style, rect.left, rect.top,
                                rect.right - rect.left, rect.bottom - rect.top, parent, idOrMenu,
                                CodeModule(), nullptr);
  windowBeingCreated = outer;
  ::UnhookWindowsHookEx(hook);
  if (hwnd != nullptr && hwnd_ != hwnd) {
    ::DestroyWindow(hwnd);  // created, but the object could not be attached
    return nullptr;
  }
  return hwnd;
}

LRESULT CALLBACK Window::CreationHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND && windowBeingCreated != nullptr) {
    // The first window made is ours; windows its creation makes are not.
    Window* window = windowBeingCreated;
    windowBeingCreated = nullptr;
    window->Subclass(reinterpret_cast<HWND>(wParam));
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// The classic way: our procedure in front of the window's own, the object
// in the user data. (comctl32's SetWindowSubclass looks its data up in the
// window's property list on every message, which costs a server round trip
// under Wine and made every tree view message several times slower.)
bool Window::Subclass(HWND hwnd) {
  if (hwnd_ != nullptr || hwnd == nullptr || ::GetWindowLongPtrA(hwnd, GWLP_USERDATA) != 0) return false;
  ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  originalProc_ = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Window::OwnProc)));
  if (originalProc_ == nullptr) {
    ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    return false;
  }
  hwnd_ = hwnd;
  return true;
}

LRESULT Window::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefaultProc(message, wParam, lParam);
}

LRESULT Window::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (originalProc_ != nullptr) return ::CallWindowProcA(originalProc_, hwnd_, message, wParam, lParam);
  return ::DefWindowProcA(hwnd_, message, wParam, lParam);
}

LRESULT Window::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  ++depth_;
  LRESULT result = HandleMessage(message, wParam, lParam);
  --depth_;
  if (message == WM_NCDESTROY) finished_ = true;
  if (finished_ && depth_ == 0) {
    finished_ = false;
    Detach();
    OnFinalMessage();
  }
  return result;
}

void Window::Detach() {
  if (hwnd_ != nullptr) {
    if (originalProc_ != nullptr) {
      ::SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(originalProc_));
    }
    ::SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
  }
  hwnd_ = nullptr;
  originalProc_ = nullptr;
}

LRESULT CALLBACK Window::OwnProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // A window of our own class is bound on its first message; a subclassed
  // one is bound already.
  if (message == WM_NCCREATE && ::GetWindowLongPtrA(hwnd, GWLP_USERDATA) == 0) {
    auto* window = static_cast<Window*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    window->hwnd_ = hwnd;
    ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
  }
  auto* window = reinterpret_cast<Window*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (window == nullptr) return ::DefWindowProcA(hwnd, message, wParam, lParam);
  return window->Dispatch(message, wParam, lParam);
}

}  // namespace wincore
