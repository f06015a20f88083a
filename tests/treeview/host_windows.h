// The windows a game tree lives between in the panel, made by the tests:
// the host's window, which receives WM_GAMETREE_NOTIFY and records it, and
// the panel window inside it, which holds the trees and sends every
// WM_NOTIFY back to the control that raised it.
#pragma once

#include <windows.h>

#include <functional>
#include <ostream>
#include <vector>

#include "treeview/game_tree_notify.h"
#include "wincore/window.h"

// One notification as recorded: its code, the node's id (-1 for none) and
// the flag.
struct Notified {
  int32_t code;
  int nodeId;
  int32_t flag;

  bool operator==(const Notified& other) const {
    return code == other.code && nodeId == other.nodeId && flag == other.flag;
  }
};
void PrintTo(const Notified& entry, std::ostream* out);

class RecordingHost : public wincore::Window {
 public:
  // A visible top-level window of 640 x 480.
  bool Create();

  // Every WM_GAMETREE_NOTIFY received since the last Clear.
  std::vector<Notified> notified;
  // The wParam of each, in the same order.
  std::vector<HWND> sources;
  // Runs inside the host's handling of each notification; its answer is
  // the host's.
  std::function<LRESULT(const GameTreeNotify&)> onNotify;

  void Clear() {
    notified.clear();
    sources.clear();
  }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class PanelWindow : public wincore::Window {
 public:
  // A child window covering the host's client area.
  bool Create(HWND host);

  // The codes of the WM_NOTIFY messages it passed on.
  std::vector<UINT> notifyCodes;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// One host window and the panel window inside it for the whole program
// (Wine takes a while for every top-level window it hides or destroys).
RecordingHost& Host();
PanelWindow& Panel();
