// The least of a window class library that the panel needs: an object that
// owns one HWND and receives its messages, either for a window class of our
// own or by subclassing an existing window (a common-controls tree view).
#pragma once

#include <windows.h>

namespace wincore {

// What a window class of our own registers; registered once per process.
struct WindowClass {
  const char* name;
  UINT style = CS_DBLCLKS;
  HCURSOR cursor = nullptr;  // null: the arrow, unless noCursor
  bool noCursor = false;     // no class cursor: the pointer keeps the shape it has
  HICON icon = nullptr;
  HBRUSH background = nullptr;
};

class Window {
 public:
  Window() = default;
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  HWND Handle() const { return hwnd_; }
  operator HWND() const { return hwnd_; }
  bool IsAlive() const { return hwnd_ != nullptr && ::IsWindow(hwnd_); }

  // Destroys the window (the object stays and can be reused).
  void Destroy();

 protected:
  // Creates a window of a class of our own; the object receives every
  // message from WM_NCCREATE on.
  HWND CreateOwn(const WindowClass& windowClass, DWORD exStyle, const char* title,
                 DWORD style, const RECT& rect, HWND parent, HMENU idOrMenu);

  // Creates a window of an existing class (a system control) with the
  // object attached before the window's first message, so that the object
  // sees WM_NCCREATE and WM_CREATE as a window of its own class does.
  HWND CreateSubclassed(const char* className, DWORD exStyle, const char* title, DWORD style,
                        const RECT& rect, HWND parent, HMENU idOrMenu);

  // Attaches the object to an existing window whose user data is free; its
  // original procedure gets the messages the object passes on with
  // DefaultProc, and is put back when the window is destroyed.
  bool Subclass(HWND hwnd);

  // One switch per class: unpack the parameters and call an OnXxx handler.
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  // The processing the window would have without this object.
  LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam);

  // Called once the window is gone (after WM_NCDESTROY and any nested
  // messages); the handle is already null.
  virtual void OnFinalMessage() {}

 private:
  static LRESULT CALLBACK OwnProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK CreationHook(int code, WPARAM wParam, LPARAM lParam);
  LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  void Detach();

  HWND hwnd_ = nullptr;
  WNDPROC originalProc_ = nullptr;  // the procedure of a subclassed window
  int depth_ = 0;         // messages being handled right now
  bool finished_ = false; // WM_NCDESTROY seen while nested
};

}  // namespace wincore
