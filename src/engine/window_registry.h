// The process-wide registry of engine-made windows: release destroys every
// window still registered, so none outlives the engine.
#pragma once

#include <windows.h>

#include <cstddef>

namespace VRN {

// An object that owns one engine-made window.
class RegisteredWindow {
 public:
  virtual ~RegisteredWindow() = default;
};

// The registry owns the object from here on; a window registered twice
// keeps its first object (the second is deleted).
void RegisterWindow(HWND hwnd, RegisteredWindow* object);
// Takes the object out of the registry and gives it back to the caller.
RegisteredWindow* UnregisterWindow(HWND hwnd);
RegisteredWindow* FindRegisteredWindow(HWND hwnd);
size_t RegisteredWindowCount();
// Deletes every registered object (each destroys its window) and empties the registry.
void DestroyRegisteredWindows();

}  // namespace VRN
