// The lobby's window that the panel window lives in, as a test makes it: a
// top-level window that keeps every WM_GAMETREE_NOTIFY it receives; and a
// control that counts the notifications sent to it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

class GameNode;

constexpr UINT WM_GAMETREE_NOTIFY = 0x2400;

// What one WM_GAMETREE_NOTIFY carried.
struct TreeNotification {
  int32_t code;
  GameNode* node;
  int32_t flag;
  HWND source;  // wParam: the parent of the tree that sent it
};

class HostWindow {
 public:
  HostWindow();
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  HWND Handle() const { return hwnd_; }
  const std::vector<TreeNotification>& Notifications() const { return notifications_; }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  HWND hwnd_;
  std::vector<TreeNotification> notifications_;
};

// A child window that answers WM_NOTIFY with NOTIFY_ANSWER and counts them.
class NotifyTarget {
 public:
  static constexpr LRESULT NOTIFY_ANSWER = 1234;

  explicit NotifyTarget(HWND parent);
  ~NotifyTarget();
  NotifyTarget(const NotifyTarget&) = delete;
  NotifyTarget& operator=(const NotifyTarget&) = delete;

  HWND Handle() const { return hwnd_; }
  int Received() const { return received_; }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  HWND hwnd_;
  int received_ = 0;
};

// Windows of this thread, top-level and children, counted.
int ThreadWindowCount();

// What window shows in the rectangle (x, y, width, height) of its client
// area, as 0xRRGGBB, top row first, once it and its children have painted
// what was waiting. The window's top-level window must be shown.
std::vector<uint32_t> WindowPixels(HWND window, int x, int y, int width, int height);
