/*
 * Framework keeps only the HWND of its window and finds the FrameworkWindow behind it again on
 * each call, accepting it only when that window names this Framework as owner. Create makes the
 * window. Run calls the virtual hooks in order, sizes and paints the window, shows it when
 * ShowOnStart allows and hands control to the window's Start. Destroy or the destructor disposes
 * of the window.
 */
#include "engine/framework.h"

#include <new>

#include "engine/framework_window.h"
#include "engine/log.h"
#include "engine/resource_manager.h"

namespace VRN {

const char* Framework::ClassName() const { return "Framework"; }

// The base offers no class name and leaves the description unchanged; its Run hooks and CanClose
// answer 1.
const char* Framework::WindowClassName() { return nullptr; }

void Framework::PrepareWindow(WindowDescription&) {}

int Framework::LoadFrameworkResources(FrameworkWindow*) { return 1; }

int Framework::InitFrameworks(FrameworkWindow*) { return 1; }

int Framework::ShowOnStart(FrameworkWindow*) { return 1; }

int Framework::CanClose(FrameworkWindow*) { return 1; }

Framework::~Framework() { Destroy(); }

FrameworkWindow* Framework::GetFrameworkWindow() const {
  FrameworkWindow* window = FrameworkWindow::FromHandle(window_);
  // A handle that no longer maps to a window, or maps to one owned by another Framework, gives
  // null.
  return window != nullptr && window->Owner() == this ? window : nullptr;
}

HWND Framework::Create(const char* title, int width, int height, unsigned styleFlags, HWND parent, int) {
  FrameworkWindow* existing = GetFrameworkWindow();
  // A live window is reused and its handle returned; the title, size and styles of this call are
  // then ignored.
  if (existing != nullptr && existing->IsAlive()) return window_;
  auto* window = new (std::nothrow) FrameworkWindow(this);
  if (window == nullptr) return nullptr;
  HWND hwnd = window->Make(title, width, height, styleFlags, parent);
  if (hwnd == nullptr) {
    delete window;
    return nullptr;
  }
  window_ = hwnd;
  return hwnd;
}

int Framework::Run(int, uint32_t background, int frameRate, int waitSleepMs, int idleSleepMs) {
  FrameworkWindow* window = GetFrameworkWindow();
  if (window == nullptr || !window->IsAlive() || window->IsRunning()) return 0;
  if (GetResourceManager() == nullptr) {
    WriteLog(LOG_FILE, "Can't access resource manager!");
    return 0;
  }
  ::InterlockedExchange(&window->running_, 1);
  // A hook may destroy the window: it is looked up again after each.
  if (!LoadFrameworkResources(window)) {
    WriteLog(LOG_FILE, "Can't load framework resources!");
    return 0;
  }
  if ((window = GetFrameworkWindow()) == nullptr) return 0;
  if (!InitFrameworks(window)) {
    WriteLog(LOG_FILE, "Can't initialize frameworks!");
    return 0;
  }
  if ((window = GetFrameworkWindow()) == nullptr) return 0;
  // The background is in place for the first picture already, so that it
  // matches every later one.
  window->background_ = background;
  RECT client;
  ::GetClientRect(window->Handle(), &client);
  // The client rectangle starts at 0,0, so right and bottom are its width and height.
  window->OnSize(client.right, client.bottom);
  window->RepaintNow();
  if (ShowOnStart(window)) {
    if ((window = GetFrameworkWindow()) == nullptr) return 0;
    ::SetWindowPos(window->Handle(), nullptr, 0, 0, 0, 0,
                   SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::InvalidateRect(window->Handle(), nullptr, FALSE);
    ::UpdateWindow(window->Handle());
  }
  if ((window = GetFrameworkWindow()) == nullptr) return 0;
  return window->Start(background, frameRate, waitSleepMs, idleSleepMs);
}

int Framework::Move(int x, int y, int width, int height, int redraw, int clientArea) {
  FrameworkWindow* window = GetFrameworkWindow();
  if (window == nullptr || !window->IsAlive()) return 0;
  HWND hwnd = window->Handle();
  RECT rect = {x, y, x + width, y + height};
  // With clientArea the rectangle is grown by the window's borders, so width and height give the
  // client size; no menu is counted.
  if (clientArea) {
    ::AdjustWindowRectEx(&rect, static_cast<DWORD>(::GetWindowLongPtrA(hwnd, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongPtrA(hwnd, GWL_EXSTYLE)));
  }
  return ::MoveWindow(hwnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, redraw != 0) ? 1
                                                                                                              : 0;
}

void Framework::Destroy() {
  FrameworkWindow* window = GetFrameworkWindow();
  // window_ is cleared before Dispose, so GetFrameworkWindow already gives null while Dispose
  // runs.
  window_ = nullptr;
  if (window != nullptr) window->Dispose();
}

}  // namespace VRN
