/*
 * A helper thread polls the constructing thread's windows every 10 ms for a visible dialog. When
 * it finds one, it fills seen_ from that first box and posts a click on the answer button, then
 * ends. Seen sets stop_ and joins the thread, so seen_ is read only after its one writer has
 * finished. The destructor calls Seen, so the thread never outlives the object.
 */
#include "message_box_watcher.h"

namespace {

// The dialog controls of a message box.
constexpr int BOX_TEXT_ID = 0xFFFF;
constexpr int BOX_ICON_ID = 0x0440;

// Returning TRUE goes on to the next window, and FALSE stops the enumeration, so found holds the
// first visible dialog. A class name longer than the buffer is cut short and so never matches.
BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
  char className[16] = "";
  GetClassNameA(window, className, sizeof className);
  if (lstrcmpA(className, "#32770") != 0 || !IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

std::string WindowText(HWND window) {
  char text[1024] = "";
  GetWindowTextA(window, text, sizeof text);
  return text;
}

}  // namespace

MessageBoxWatcher::MessageBoxWatcher(int answer)
    : thread_(GetCurrentThreadId()), answer_(answer), watcher_([this] { Watch(); }) {}

MessageBoxWatcher::~MessageBoxWatcher() { Seen(); }

const MessageBoxSeen& MessageBoxWatcher::Seen() {
  stop_ = true;
  if (watcher_.joinable()) watcher_.join();
  return seen_;
}

void MessageBoxWatcher::Watch() {
  while (!stop_) {
    HWND box = nullptr;
    EnumThreadWindows(thread_, FindDialog, reinterpret_cast<LPARAM>(&box));
    if (box == nullptr) {
      Sleep(10);
      continue;
    }
    seen_.shown = true;
    seen_.caption = WindowText(box);
    seen_.text = WindowText(GetDlgItem(box, BOX_TEXT_ID));
    seen_.owner = GetWindow(box, GW_OWNER);
    seen_.topmost = (GetWindowLongA(box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    seen_.icon = reinterpret_cast<HICON>(SendDlgItemMessageA(box, BOX_ICON_ID, STM_GETICON, 0, 0));
    seen_.hasOk = GetDlgItem(box, IDOK) != nullptr;
    seen_.hasCancel = GetDlgItem(box, IDCANCEL) != nullptr;
    seen_.hasYes = GetDlgItem(box, IDYES) != nullptr;
    seen_.hasNo = GetDlgItem(box, IDNO) != nullptr;
    // Posting queues the click and returns at once, so the watcher never waits on the box's own
    // thread.
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(answer_, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, answer_)));
    return;
  }
}
