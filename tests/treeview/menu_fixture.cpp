/*
 * Helpers for the shadow and menu tests. They initialise shadows once per process, switch the
 * composition reported through dwmapi.dll, drain this thread's queue, place windows away from the
 * pointer and record WM_COMMAND. CommandRecorder stores each command in a child window's user
 * data, and Received pumps the queue first so posted commands are counted.
 */
#include "menu_fixture.h"

#include "treeview/drop_shadow.h"

bool ShadowsInitialised() {
  // The static makes DropShadow::Initialize run at most once; later calls return the cached
  // result.
  static const bool initialised = DropShadow::Initialize(GetModuleHandleA(nullptr));
  return initialised;
}

void SetComposition(bool enabled) {
  using Setter = void(WINAPI*)(BOOL);
  HMODULE dwmapi = GetModuleHandleA("dwmapi.dll");
  // GetModuleHandleA does not load the DLL, so this only works once dwmapi.dll is already in the
  // process and exports the function; otherwise nothing happens.
  auto set = dwmapi != nullptr ? reinterpret_cast<Setter>(
                                     reinterpret_cast<void*>(GetProcAddress(dwmapi, "StandInSetComposition")))
                               : nullptr;
  if (set != nullptr) set(enabled);
}

void PumpMessages() {
  MSG msg;
  // This handles only what is already queued and returns as soon as the queue is empty, without
  // waiting.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

POINT PlaceAwayFromCursor(int width, int height) {
  POINT cursor = {};
  GetCursorPos(&cursor);
  RECT work = {};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  // The quarter of the work area farthest from the pointer.
  int x = cursor.x < (work.left + work.right) / 2 ? work.right - width - 40 : work.left + 40;
  // With a work area of 0..1920 by 0..1040 and the pointer at (300, 900), x is 1920 - width - 40
  // and y is 40.
  int y = cursor.y < (work.top + work.bottom) / 2 ? work.bottom - height - 40 : work.top + 40;
  return {x, y};
}

namespace {

const char kRecorderClass[] = "GameListCommandRecorder";

void RegisterRecorderClass(WNDPROC proc) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kRecorderClass;
  // The class is registered on every construction; later attempts fail because it already exists,
  // which leaves the first registration in use.
  RegisterClassA(&wc);
}

}  // namespace

CommandRecorder::CommandRecorder() {
  RegisterRecorderClass(&CommandRecorder::Proc);
  top_ = CreateWindowExA(0, "STATIC", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                         nullptr);
  child_ = CreateWindowExA(0, kRecorderClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 50, top_, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
  // User data is set only after creation, so messages sent during creation find no recorder and
  // fall to DefWindowProcA.
  SetWindowLongPtrA(child_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

// Destroying the top-level window also destroys its child.
CommandRecorder::~CommandRecorder() { DestroyWindow(top_); }

Commands CommandRecorder::Received() {
  PumpMessages();
  return commands_;
}

LRESULT CALLBACK CommandRecorder::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* recorder = reinterpret_cast<CommandRecorder*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (message == WM_COMMAND && recorder != nullptr) {
    // The cast keeps the low 32 bits of wParam, which hold both the id and the notification code.
    recorder->commands_.emplace_back(static_cast<UINT>(wParam), lParam);
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

HWND MakePopup(int x, int y, int width, int height, bool visible) {
  return CreateWindowExA(0, "STATIC", "shadowed", WS_POPUP | (visible ? WS_VISIBLE : 0), x, y, width, height,
                         nullptr, nullptr, nullptr, nullptr);
}

