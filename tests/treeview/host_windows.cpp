/*
 * Implements the test windows. The host records the code, node id and flag of each
 * WM_GAMETREE_NOTIFY, plus the sending window, and lets onNotify choose its reply. The panel, a
 * child of the host, logs each WM_NOTIFY code and resends the message to the control that raised
 * it. Host and Panel each build their window once, on first call, and never destroy it.
 */
#include "host_windows.h"

#include "gamelist/game_node.h"

void PrintTo(const Notified& entry, std::ostream* out) {
  *out << "{0x" << std::hex << entry.code << std::dec << ", node " << entry.nodeId << ", flag " << entry.flag
       << "}";
}

bool RecordingHost::Create() {
  wincore::WindowClass windowClass = {"GLTestRecordingHost"};
  RECT rect = {0, 0, 640, 480};
  return CreateOwn(windowClass, 0, "host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, rect, nullptr,
                   nullptr) != nullptr;
}

LRESULT RecordingHost::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_GAMETREE_NOTIFY) return DefaultProc(message, wParam, lParam);
  const auto& record = *reinterpret_cast<const GameTreeNotify*>(lParam);
  // lParam points at a GameTreeNotify; a null node is recorded as id -1.
  notified.push_back({record.code, record.node != nullptr ? record.node->id : -1, record.flag});
  sources.push_back(reinterpret_cast<HWND>(wParam));
  // With no onNotify set the host answers 0.
  return onNotify ? onNotify(record) : 0;
}

bool PanelWindow::Create(HWND host) {
  wincore::WindowClass windowClass = {"GLTestPanelWindow"};
  RECT rect = {0, 0, 640, 480};
  return CreateOwn(windowClass, 0, "panel", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, host,
                   nullptr) != nullptr;
}

LRESULT PanelWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY && lParam != 0) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // The message goes back to header->hwndFrom, so the control handles its own notification, and
    // then still reaches DefaultProc.
    notifyCodes.push_back(header->code);
    ::SendMessageA(header->hwndFrom, WM_NOTIFY, wParam, lParam);
  }
  return DefaultProc(message, wParam, lParam);
}

RecordingHost& Host() {
  static RecordingHost* host = [] {
    auto* made = new RecordingHost;
    made->Create();
    return made;
  }();
  return *host;
}

PanelWindow& Panel() {
  static PanelWindow* panel = [] {
    auto* made = new PanelWindow;
    // Calling Host() first creates the host, so the panel always becomes its child.
    made->Create(Host().Handle());
    return made;
  }();
  return *panel;
}
