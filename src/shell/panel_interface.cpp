#include "shell/panel_interface.h"

#include <cstdio>
#include <cstring>

#include "engine/paths.h"
#include "gamelist/game_list_manager.h"
#include "shell/game_list_frame.h"
#include "shell/host_boundary.h"
#include "shell/panel_module.h"

namespace {

// The interface that owns a panel window, kept on the window itself.
constexpr const char* kPanelProperty = "GameList.PanelInterface";

// Window creation and running as the panel asks for them.
constexpr const char* kWindowTitle = "GameList";
constexpr int kInitialSize = 200;
constexpr int kFrameRate = 30;
constexpr int kWaitSleepMs = 0;
constexpr int kIdleSleepMs = 1;

constexpr const char* kFavoritesFile = "Favorite.xml";

// "<working dir>\Users\<id>\Favorite.xml"; false when that does not fit a
// path buffer (a cut path would name another file).
bool FavoritesPath(int userId, char (&path)[VRN::PATH_BUFFER_SIZE]) {
  const int length =
      std::snprintf(path, sizeof path, "%s\\Users\\%d\\%s", VRN::GetWorkDir(), userId, kFavoritesFile);
  return length > 0 && length < static_cast<int>(sizeof path);
}

// In front of the engine's window procedure: a control's notification comes
// back to the control first, so that the control (a game tree) handles its
// own notifications; then everything goes on to the engine.
LRESULT CALLBACK PanelWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY && lParam != 0) {
    HWND source = reinterpret_cast<const NMHDR*>(lParam)->hwndFrom;
    // A notification naming the panel window itself would come back here
    // without end.
    if (source != nullptr && source != hwnd) ::SendMessageA(source, message, wParam, lParam);
  }
  if (message == WM_NCDESTROY) {
    auto* panel = static_cast<PanelInterface*>(::RemovePropA(hwnd, kPanelProperty));
    if (panel != nullptr) panel->OnWindowGone();
  }
  WNDPROC previous = PreviousPanelWindowProc();
  return previous != nullptr ? ::CallWindowProcA(previous, hwnd, message, wParam, lParam) : 0;
}

}  // namespace

PanelInterface::PanelInterface() = default;

PanelInterface::~PanelInterface() { framework_.Destroy(); }

void PanelInterface::OnWindowGone() {
  window_ = nullptr;
  framework_.ForgetFrame();
}

void PanelInterface::Release() {
  HostCall([this] { delete this; });
}

HWND PanelInterface::CreatePanelWindow(int, HWND parent, int, const char* workDir) {
  return HostCall<HWND>(nullptr, [&]() -> HWND {
    if (window_ != nullptr) return nullptr;
    VRN::SetWorkDir(workDir);
    HWND window = framework_.Create(kWindowTitle, kInitialSize, kInitialSize, VRN::FRAMEWORK_CHILD, parent, 0);
    if (window == nullptr) return nullptr;
    window_ = window;
    ::SetPropA(window, kPanelProperty, this);
    try {
      framework_.Run(1, 0, kFrameRate, kWaitSleepMs, kIdleSleepMs);
    } catch (...) {
      // The host gets no window, and none is left behind.
      framework_.Destroy();
      OnWindowGone();
      throw;
    }
    // Our procedure is not in front yet to see a window that went while
    // it started.
    if (!::IsWindow(window)) {
      OnWindowGone();
      return nullptr;
    }
    PreviousPanelWindowProc() = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PanelWindowProc)));
    return window_;
  });
}

HWND PanelInterface::PanelWindow() { return window_; }

int PanelInterface::DestroyPanelWindow(int) {
  return HostCall(0, [this] {
    const int existed = window_ != nullptr ? 1 : 0;
    framework_.Destroy();
    window_ = nullptr;
    return existed;
  });
}

int PanelInterface::Move(int x, int y, int width, int height) {
  return HostCall(0, [&] { return framework_.Move(x, y, width, height, 0, 0); });
}

int PanelInterface::Show(int show) {
  return HostCall(0, [&] { return window_ != nullptr ? ::ShowWindow(window_, show ? SW_SHOW : SW_HIDE) : 0; });
}

int PanelInterface::SetName(const char* name) {
  if (name == nullptr) return 0;
  const size_t length = ::strnlen(name, PANEL_NAME_MAX + 1);
  // A name the field cannot hold whole is refused rather than cut.
  if (length == 0 || length > PANEL_NAME_MAX) return 0;
  std::memcpy(name_, name, length + 1);
  return 1;
}

const char* PanelInterface::Name() { return name_; }

int PanelInterface::Reserved8() { return 0; }

int PanelInterface::Reserved9(int, int) { return 1; }

int PanelInterface::Reserved10(int) { return 1; }

int PanelInterface::LoadForUser(const char* path) {
  return HostCall(0, [&] {
    if (!LoadList(path)) return 0;
    GameListFrame* frame = framework_.Frame();
    if (frame == nullptr) return 0;
    char favorites[VRN::PATH_BUFFER_SIZE];
    if (FavoritesPath(frame->UserInfo().userId, favorites)) {
      GameListManager::Instance().LoadFavorites(favorites, 0);
    }
    frame->ShowList();
    frame->RebuildFavorites();
    return 1;
  });
}

void PanelInterface::Clear() {
  HostCall([this] {
    if (GameListFrame* frame = framework_.Frame()) frame->Clear();
    GameListManager::Instance().Clear();
  });
}

int PanelInterface::LoadList(const char* path) {
  return HostCall(0, [&] { return GameListManager::Instance().LoadGameList(path, 0); });
}

void PanelInterface::RepaintTrees() {
  HostCall([this] {
    if (GameListFrame* frame = framework_.Frame()) frame->RepaintNow();
  });
}

void PanelInterface::SetOnlineCount(int count) {
  HostCall([&] {
    if (GameListFrame* frame = framework_.Frame()) frame->SetOnlineCount(count);
  });
}

void PanelInterface::GameStarted(int gameId, int treeId) {
  HostCall([&] {
    const int changed = GameListManager::Instance().AddRecentGame(gameId, treeId);
    GameListFrame* frame = framework_.Frame();
    if (changed == 1 && frame != nullptr) frame->RebuildFavorites();
  });
}

int PanelInterface::LoadTree(int areaId, int subTreeId) {
  return HostCall(0, [&] { return GameListManager::Instance().LoadTree(areaId, subTreeId); });
}

void PanelInterface::SetUserInfo(const UserInfoBlock* info) {
  GameListFrame* frame = framework_.Frame();
  if (frame != nullptr && info != nullptr) frame->UserInfo() = *info;
}

int PanelInterface::LoadNodeGameIcon(GameNode* node) {
  return HostCall(0, [&] { return GameListManager::Instance().LoadNodeGameIcon(node); });
}

GameListManager* PanelInterface::Manager() { return &GameListManager::Instance(); }
