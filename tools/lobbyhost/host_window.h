// The lobby's window: it holds the panel in its client area and reacts to
// the panel's notifications the way a lobby does.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "panel_contract.h"
#include "panel_library.h"
#include "wincore/window.h"

class HostWindow : public wincore::Window {
 public:
  using LineSink = std::function<void(std::string_view utf8Line)>;

  // `print` receives one line per notification and per reaction.
  HostWindow(PanelInterfaceRef& panel, LineSink print) : panel_(panel), print_(std::move(print)) {}

  // Makes the window with a client area of the given size, at the top left
  // of the screen.
  bool Create(int clientWidth, int clientHeight);
  // Puts the panel into the client area: slot 1 with the lobby folder, the
  // user, the list, the online count, then sizes and shows it.
  bool StartPanel(const std::string& lobby, int userId, int onlineCount);
  HWND PanelWindow() const { return panelWindow_; }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnSize(int width, int height);
  LRESULT OnGameTreeNotify(const panel::GameTreeNotify& notify);
  void OnDestroy();

  PanelInterfaceRef& panel_;
  LineSink print_;
  HWND panelWindow_ = nullptr;
};

// The line printed for a notification (UTF-8).
std::string NotifyLine(const panel::GameTreeNotify& notify);
