// The engine's way of putting its user interface into a window. A
// Framework owns one FrameworkWindow: it creates it, runs it (which calls
// the hooks that load the resources and build the user interface, then
// starts the render timer thread), moves it and destroys it. Applications
// derive their own framework and override the hooks.
#pragma once

#include <windows.h>

#include <cstdint>

namespace VRN {

class FrameworkWindow;

// The default window class of framework windows.
constexpr const char* FRAMEWORK_WINDOW_CLASS = "TarnGuiWindow";

// Style flags of Framework::Create.
constexpr unsigned FRAMEWORK_POPUP = 0x01;
constexpr unsigned FRAMEWORK_CHILD = 0x02;
constexpr unsigned FRAMEWORK_BORDER = 0x04;
constexpr unsigned FRAMEWORK_MINIMIZE = 0x08;
constexpr unsigned FRAMEWORK_CAPTION = 0x10;
constexpr unsigned FRAMEWORK_SYSMENU = 0x20;
constexpr unsigned FRAMEWORK_MINIMIZEBOX = 0x40;
constexpr unsigned FRAMEWORK_MAXIMIZEBOX = 0x80;
constexpr unsigned FRAMEWORK_DOUBLE_CLICKS = 0x100;  // the class gets CS_DBLCLKS when it is registered

// What PrepareWindow may change before the class is registered and the
// window made.
struct WindowDescription {
  char title[256];  // at most 255 characters
  HICON icon;       // the class icon
  HICON smallIcon;
  HCURSOR cursor;   // the class cursor
};

class Framework {
 public:
  Framework() = default;
  Framework(const Framework&) = delete;
  Framework& operator=(const Framework&) = delete;

  // Hooks in their slot order.

  // The class name, "Framework" for the base.
  virtual const char* ClassName() const;
  // The window class to use; null or empty selects FRAMEWORK_WINDOW_CLASS.
  // The base answers null.
  virtual const char* WindowClassName();
  // Called before the class is registered and the window made; the base
  // changes nothing.
  virtual void PrepareWindow(WindowDescription& description);
  // Called first by Run; 0 makes Run fail. The base succeeds.
  virtual int LoadFrameworkResources(FrameworkWindow* window);
  // Called by Run after the resources; 0 makes Run fail. The base succeeds.
  virtual int InitFrameworks(FrameworkWindow* window);
  // Whether Run shows the window. The base answers 1.
  virtual int ShowOnStart(FrameworkWindow* window);
  // Called when the window receives WM_CLOSE; non-zero lets the window
  // destroy itself. The base answers 1.
  virtual int CanClose(FrameworkWindow* window);
  // Destroys the framework window when it still exists.
  virtual ~Framework();

  // Creates the framework window: title (empty: "Unnamed Window.", cut to
  // 255 characters), client size, style flags (FRAMEWORK_*), parent (a
  // handle that is not a window is logged and dropped). option is not used.
  // When this framework's window is alive and registered, that window is
  // returned and nothing is made. Null (after a log line) on failure.
  HWND Create(const char* title, int width, int height, unsigned styleFlags, HWND parent, int option);

  // Loads the resources, builds the user interface, sizes and draws it
  // once, shows the window (ShowOnStart) and starts the render timer thread.
  // background (straight 0xAARRGGBB) fills what is redrawn; frameRate 0 or
  // less is 30, more than 100 is 100; the render thread sleeps idleSleepMs
  // between looks at the clock and waits waitSleepMs at a time for a frame
  // to be done. reserved is not used. 0 when the window is gone, the
  // framework is already running, there is no resource manager or a hook
  // fails.
  int Run(int reserved, uint32_t background, int frameRate, int waitSleepMs, int idleSleepMs);

  // Moves and sizes the window; with clientArea the rectangle is the client
  // area (grown by the window's frame first); with redraw 0 nothing is
  // redrawn. 0 when there is no registered window.
  int Move(int x, int y, int width, int height, int redraw, int clientArea);

  // Stops the render thread, destroys the window and forgets it.
  void Destroy();

  // The handle of the last window made (it may be gone by now), or null.
  HWND Window() const { return window_; }
  // This framework's registered window, or null.
  FrameworkWindow* GetFrameworkWindow() const;

 private:
  HWND window_ = nullptr;
};

}  // namespace VRN
