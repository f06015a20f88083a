/*
 * Keeps a process-wide map from window handle to the object it owns. Register takes ownership,
 * Unregister hands ownership back to the caller, and Destroy deletes every object.
 */
#include "engine/window_registry.h"

#include <map>
#include <memory>

namespace VRN {
namespace {

std::map<HWND, std::unique_ptr<RegisteredWindow>>& Registry() {
  static std::map<HWND, std::unique_ptr<RegisteredWindow>> registry;
  return registry;
}

}  // namespace

void RegisterWindow(HWND hwnd, RegisteredWindow* object) {
  std::unique_ptr<RegisteredWindow> owned(object);
  // A second registration of the same handle keeps the first object, and the new one is deleted.
  Registry().emplace(hwnd, std::move(owned));
}

RegisteredWindow* UnregisterWindow(HWND hwnd) {
  auto found = Registry().find(hwnd);
  if (found == Registry().end()) return nullptr;
  // Released before erasing, so the erase does not delete the object; the caller owns it now.
  RegisteredWindow* object = found->second.release();
  Registry().erase(found);
  return object;
}

RegisteredWindow* FindRegisteredWindow(HWND hwnd) {
  auto found = Registry().find(hwnd);
  return found != Registry().end() ? found->second.get() : nullptr;
}

size_t RegisteredWindowCount() { return Registry().size(); }

void DestroyRegisteredWindows() {
  // Taken out first: a destructor may look the registry up while it runs.
  std::map<HWND, std::unique_ptr<RegisteredWindow>> windows;
  windows.swap(Registry());
  // Deleting each object here leaves the registry empty.
  windows.clear();
}

}  // namespace VRN
