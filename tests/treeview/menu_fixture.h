// What the shadow and menu tests share: the once-per-process shadow
// initialisation, the stand-in composition switch, top-level test windows
// and a window that records the commands posted to it.
#pragma once

#include <windows.h>

#include <utility>
#include <vector>

// The result of the process's first DropShadow::Initialize.
bool ShadowsInitialised();

// Tells the stand-in dwmapi.dll what to report from now on.
void SetComposition(bool enabled);

// Lets every posted message of this thread be handled.
void PumpMessages();

// Somewhere on the work area well away from the mouse pointer, so that a
// window of width x height put there is not under it.
POINT PlaceAwayFromCursor(int width, int height);

// (command id, lParam) of one WM_COMMAND.
using Command = std::pair<UINT, LPARAM>;
using Commands = std::vector<Command>;

// A child window of a top-level window of its own that records every
// WM_COMMAND it receives. As a child it is not the owner that Windows gives
// a popup it owns: the top-level window is.
class CommandRecorder {
 public:
  CommandRecorder();
  ~CommandRecorder();
  CommandRecorder(const CommandRecorder&) = delete;
  CommandRecorder& operator=(const CommandRecorder&) = delete;

  HWND Handle() const { return child_; }
  HWND TopLevel() const { return top_; }
  // The commands received so far, after pumping the posted ones.
  Commands Received();

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  HWND top_ = nullptr;
  HWND child_ = nullptr;
  Commands commands_;
};

// A plain top-level popup window for the shadow to follow.
HWND MakePopup(int x, int y, int width, int height, bool visible);
