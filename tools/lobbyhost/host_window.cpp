/*
 * Implements the lobby window that holds the panel. Create sizes the frame from the wanted client
 * area. StartPanel makes the panel's child window and gives it the user, list and online count.
 * HandleMessage routes resizes, panel notifications and destruction. Each notification is printed
 * through print_ via NotifyLine, and a double click on a game or the help command also prints the
 * lobby's reaction.
 */
#include "host_window.h"

#include <cstdio>
#include <cstring>

#include "node_view.h"
#include "text_encoding.h"

using namespace panel;

namespace {

// The lobby's help pages: the list's web address of this type, with the
// game's keyword.
constexpr int HELP_URL_TYPE = 4;

std::string CodeName(int32_t code) {
  switch (code) {
    case GTN_CLICK: return "GTN_CLICK";
    case GTN_RCLICK: return "GTN_RCLICK";
    case GTN_DBLCLK: return "GTN_DBLCLK";
    case GTN_GAMEHELP: return "GTN_GAMEHELP";
  }
  char unknown[24];
  // Unknown codes print in hex, for example 0x2005 as "code=0x2005"; 24 bytes hold this for any
  // 32-bit value.
  std::snprintf(unknown, sizeof unknown, "code=0x%X", static_cast<unsigned>(code));
  return unknown;
}

bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

std::string NotifyLine(const GameTreeNotify& notify) {
  const std::string line = CodeName(notify.code);
  // Without a node there is nothing to read, so only the code and flag are printed.
  if (notify.node == nullptr) return line + " node=- flag=" + std::to_string(notify.flag);
  const NodeView node = ReadNode(notify.node);
  return line + " node=" + std::to_string(node.id) + " kind=" + std::to_string(node.kind) +
         " flag=" + std::to_string(notify.flag) + " label=" + GbkToUtf8(node.label);
}

bool HostWindow::Create(int clientWidth, int clientHeight) {
  wincore::WindowClass windowClass{"GameListLobbyHost"};
  windowClass.background = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  RECT rect = {0, 0, clientWidth, clientHeight};
  // Grows the rect by the frame and caption so the client area gets the asked size; the offset
  // moves it back to 0,0, the screen's top left.
  AdjustWindowRectEx(&rect, style, FALSE, 0);
  OffsetRect(&rect, -rect.left, -rect.top);
  return CreateOwn(windowClass, 0, "游戏大厅 - GameList", style, rect, nullptr, nullptr) != nullptr;
}

bool HostWindow::StartPanel(const std::string& lobby, int userId, int onlineCount) {
  panelWindow_ = panel_.CreateWindowIn(Handle(), lobby.c_str());
  if (panelWindow_ == nullptr) return false;
  // Zeroed, then only the two fields the panel reads are set; a show-main value of 0 shows the
  // main tree.
  UserInfoBlock user = {};
  const int32_t showMain = 0;
  std::memcpy(user.bytes + USER_INFO_USER_ID, &userId, sizeof userId);
  std::memcpy(user.bytes + USER_INFO_SHOW_MAIN, &showMain, sizeof showMain);
  panel_.SetUserInfo(user);
  // The user's own list when the lobby has one, as the panel's sub-tree
  // loading does.
  panel_.SetUserId(userId);
  // The user's own list is preferred; without it the lobby folder's shared gamelist_2.zip is
  // loaded.
  std::string list = lobby + "\\Users\\" + std::to_string(userId) + "\\gamelist_2.zip";
  if (!FileExists(list)) list = lobby + "\\gamelist_2.zip";
  const bool loaded = panel_.LoadForUser(list.c_str());
  panel_.SetOnlineCount(onlineCount);
  RECT client;
  GetClientRect(Handle(), &client);
  // The panel fills the whole client area; OnSize keeps it that way on later resizes.
  panel_.Move(0, 0, client.right, client.bottom);
  panel_.Show(true);
  ShowWindow(Handle(), SW_SHOW);
  UpdateWindow(Handle());
  // Only the list load decides the result; the window is shown either way.
  return loaded;
}

LRESULT HostWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      OnSize(LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_GAMETREE_NOTIFY:
      // A null record pointer is ignored rather than dereferenced.
      if (lParam == 0) return 0;
      return OnGameTreeNotify(*reinterpret_cast<const GameTreeNotify*>(lParam));
    case WM_DESTROY:
      OnDestroy();
      return 0;
  }
  return DefaultProc(message, wParam, lParam);
}

void HostWindow::OnSize(int width, int height) {
  if (panelWindow_ != nullptr) panel_.Move(0, 0, width, height);
}

LRESULT HostWindow::OnGameTreeNotify(const GameTreeNotify& notify) {
  print_(NotifyLine(notify));
  if (notify.node == nullptr) return 0;
  const NodeView node = ReadNode(notify.node);
  if (notify.code == GTN_DBLCLK && node.kind == NODE_GAME) {
    print_("host: start " + GbkToUtf8(node.label) + " (game " + std::to_string(node.gameId) + ", tree " +
           std::to_string(node.treeId) + ")");
    panel_.GameStarted(node.gameId, node.treeId);
  } else if (notify.code == GTN_GAMEHELP) {
    // The help address is the list's web address of HELP_URL_TYPE with the node's keyword as a
    // query; the keyword is empty for a node that is not a game.
    print_("host: help " + GbkToUtf8(panel_.WebUrl(HELP_URL_TYPE)) + "?game=" + GbkToUtf8(node.keyword));
  }
  return 0;
}

void HostWindow::OnDestroy() {
  if (panelWindow_ != nullptr) {
    // Clears the panel before destroying its window; resetting panelWindow_ makes a later WM_SIZE
    // skip the move.
    panel_.Clear();
    panel_.DestroyWindow();
    panelWindow_ = nullptr;
  }
  // Ends RunMessageLoop; inside PumpMessages the WM_QUIT is put back for the caller.
  PostQuitMessage(0);
}
