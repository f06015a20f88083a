// Closes the message boxes that the code under test shows, the way a user
// would: a helper thread waits for a dialog box on the watched thread,
// notes what it shows and presses one of its buttons.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

struct MessageBoxSeen {
  bool shown = false;
  std::string caption;
  std::string text;
  HWND owner = nullptr;
  bool topmost = false;  // system-modal boxes stay above every window
  HICON icon = nullptr;
  bool hasOk = false;
  bool hasCancel = false;
  bool hasYes = false;
  bool hasNo = false;
};

class MessageBoxWatcher {
 public:
  // Watches the calling thread; answer is the button to press (IDOK, IDNO...).
  explicit MessageBoxWatcher(int answer);
  ~MessageBoxWatcher();
  MessageBoxWatcher(const MessageBoxWatcher&) = delete;
  MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;

  // Stops watching and tells what the first box showed. Call it once the
  // code under test has returned: a box it showed has been answered by then.
  const MessageBoxSeen& Seen();

 private:
  void Watch();

  const DWORD thread_;
  const int answer_;
  std::atomic<bool> stop_{false};
  MessageBoxSeen seen_;
  std::thread watcher_;
};
