// The panel through its DLL, driven as a lobby drives it (exports and
// slots), on a copy of the sample lobby:
//
// (1) showing a list of 100,000 nodes: slot 11 (the list loaded, the main
//     and recently-played trees inserted) against what it cannot do with
//     less, LoadGameList plus inserting the same items into a plain tree
//     view;
// (2) the first frame: from slot 1 until the panel's first frame is on the
//     screen, against Framework::Create and Framework::Run of an empty
//     framework until its first frame is.
//
// Each figure is the best of several runs taken in turns: the machine is
// shared.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench_timing.h"
#include "big_game_list.h"
#include "engine/engine_app.h"
#include "engine/framework.h"
#include "engine/paths.h"
#include "gamelist/game_list_file.h"
#include "gamelist/game_list_manager.h"
#include "panel_library.h"

namespace {

constexpr int LIST_NODES = 100000;
constexpr int SHOW_RUNS = 3;
constexpr int FRAME_RUNS = 5;
constexpr int PANEL_WIDTH = 280;
constexpr int PANEL_HEIGHT = 560;
// The host's background: whatever the panel or a framework presents
// differs from it.
constexpr COLORREF HOST_BACKGROUND = RGB(255, 0, 255);
constexpr DWORD TREE_STYLE = WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                             TVS_SHOWSELALWAYS | TVS_FULLROWSELECT;

void Pump() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// A top-level window of the host's background colour at the screen's top
// left, the parent of what is measured.
HWND MakeHostWindow() {
  static HBRUSH background = CreateSolidBrush(HOST_BACKGROUND);
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hbrBackground = background;
  windowClass.lpszClassName = "PanelBenchHost";
  RegisterClassA(&windowClass);
  HWND host = CreateWindowExA(0, "PanelBenchHost", "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, PANEL_WIDTH,
                              PANEL_HEIGHT, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  UpdateWindow(host);
  Pump();
  return host;
}

// Waits, handling messages, until the screen at a point of the panel area
// no longer shows the host's background; false after ten seconds.
bool WaitForFirstFrame(HWND host) {
  POINT probe = {PANEL_WIDTH / 2, 4};
  ClientToScreen(host, &probe);
  HDC screen = GetDC(nullptr);
  const DWORD start = GetTickCount();
  bool shown = false;
  while (!shown && GetTickCount() - start < 10000) {
    Pump();
    shown = GetPixel(screen, probe.x, probe.y) != HOST_BACKGROUND;
    if (!shown) MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
  }
  ReleaseDC(nullptr, screen);
  return shown;
}

HWND FindTree(HWND panelWindow) {
  HWND found = nullptr;
  for (HWND child = GetWindow(panelWindow, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    char name[32] = "";
    GetClassNameA(child, name, sizeof name);
    if (lstrcmpiA(name, WC_TREEVIEWA) == 0 && IsWindowVisible(child)) found = child;
  }
  return found;
}

// The baseline of the show figure: a fresh data manager loads the list and
// its main tree goes into a plain tree view, as slot 11 puts it into the
// panel's tree (top item, rows down to zones).
double LoadAndInsertPlain(HWND host, const std::string& list, int* items) {
  auto manager = std::make_unique<GameListManager>();
  HWND view = CreateWindowExA(0, WC_TREEVIEWA, "", TREE_STYLE, 0, 0, PANEL_WIDTH, PANEL_HEIGHT, host, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
  const double time = Time([&] {
    if (!manager->LoadGameList(list.c_str(), 0)) return false;
    GameTreeRecord* tree = manager->FindTreeByArea(1);
    return tree != nullptr && tree->InsertIntoView(view, NODE_ZONE, 1, 1) != nullptr;
  });
  *items = static_cast<int>(SendMessageA(view, TVM_GETCOUNT, 0, 0));
  DestroyWindow(view);
  return time;
}

// An empty framework: the engine's hooks, nothing of its own.
class EmptyFramework : public VRN::Framework {};

double EmptyFrameworkFirstFrame(HWND host) {
  InvalidateRect(host, nullptr, TRUE);
  UpdateWindow(host);
  Pump();
  EmptyFramework framework;
  const double time = Time([&] {
    return framework.Create("Empty", PANEL_WIDTH, PANEL_HEIGHT, VRN::FRAMEWORK_CHILD, host, 0) != nullptr &&
           framework.Run(1, 0xFF204060, 30, 0, 1) && WaitForFirstFrame(host);
  });
  framework.Destroy();
  return time;
}

double PanelFirstFrame(PanelLibrary& library, HWND host, const std::string& lobby) {
  InvalidateRect(host, nullptr, TRUE);
  UpdateWindow(host);
  Pump();
  void* object = library.CreateInterface();
  if (object == nullptr) return -1;
  PanelInterfaceRef panel(object);
  const double time = Time([&] {
    if (panel.CreateWindowIn(host, lobby.c_str()) == nullptr) return false;
    panel.Move(0, 0, PANEL_WIDTH, PANEL_HEIGHT);
    panel.Show(true);
    return WaitForFirstFrame(host);
  });
  panel.DestroyWindow();
  return time;
}

}  // namespace

int main() {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TREEVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  // A copy of the sample lobby, which the runs may write into.
  char temp[MAX_PATH] = "";
  GetTempPathA(sizeof temp, temp);
  const std::string lobby = std::string(temp) + "gamelist_panel_bench";
  std::error_code error;
  std::filesystem::remove_all(lobby, error);
  std::filesystem::copy(GAMELIST_LOBBY_DIR, lobby, std::filesystem::copy_options::recursive, error);
  if (error) {
    std::printf("cannot copy the sample lobby: %s\n", error.message().c_str());
    return 1;
  }
  const std::string list = lobby + "\\bench_gamelist_2.zip";
  std::string packed;
  if (!PackGameList(MakeGameList(LIST_NODES), &packed) || !WriteFileBytes(list, packed)) return 1;

  PanelLibrary library;
  std::string problem;
  if (!library.Load(lobby, &problem) || !library.Init()) {
    std::printf("the panel did not start: %s\n", problem.c_str());
    return 1;
  }
  // The engine of this program, for the baseline's framework.
  VRN::SetupModule(nullptr);
  VRN::EngineApp engine;
  VRN::EngineConfig config;
  config.flags = 0x01;
  config.name = "PanelBench";
  engine.Startup(GetModuleHandleA(nullptr), config, nullptr);
  HWND host = MakeHostWindow();

  // (2) First frames, the panel's first run (skin pack made and loaded)
  // apart from the later ones.
  double panelFrame = -1;
  double emptyFrame = -1;
  double panelColdFrame = -1;
  for (int run = 0; run < FRAME_RUNS; ++run) {
    const double panelTime = PanelFirstFrame(library, host, lobby);
    if (run == 0) {
      panelColdFrame = panelTime;
      if (panelTime < 0) return 1;
    } else if (!KeepBest(&panelFrame, panelTime)) {
      return 1;
    }
    if (!KeepBest(&emptyFrame, EmptyFrameworkFirstFrame(host))) return 1;
  }

  // (1) Showing the list.
  void* object = library.CreateInterface();
  if (object == nullptr) return 1;
  double show = -1;
  double plain = -1;
  int panelItems = 0;
  int plainItems = 0;
  {
    PanelInterfaceRef panel(object);
    HWND panelWindow = panel.CreateWindowIn(host, lobby.c_str());
    if (panelWindow == nullptr) return 1;
    panel::UserInfoBlock user = {};
    panel.SetUserInfo(user);
    panel.Move(0, 0, PANEL_WIDTH, PANEL_HEIGHT);
    panel.Show(true);
    for (int run = 0; run < SHOW_RUNS; ++run) {
      panel.Clear();
      Pump();
      if (!KeepBest(&show, Time([&] { return panel.LoadForUser(list.c_str()); }))) return 1;
      panelItems = static_cast<int>(SendMessageA(FindTree(panelWindow), TVM_GETCOUNT, 0, 0));
      if (!KeepBest(&plain, LoadAndInsertPlain(host, list, &plainItems))) return 1;
    }
    panel.Clear();
    panel.DestroyWindow();
  }
  DestroyWindow(host);
  engine.Release(nullptr);

  std::printf("slot 11 at %d nodes: %.1f ms for %d rows (LoadGameList + plain tree view: %.1f ms for %d rows)\n",
              LIST_NODES, show, panelItems, plain, plainItems);
  std::printf("slot 1 to first frame: %.1f ms, first start of the process %.1f ms"
              " (empty framework: %.1f ms)\n",
              panelFrame, panelColdFrame, emptyFrame);
  std::printf("first frame ratio: %.2f\n", panelFrame / emptyFrame);
  std::printf("show ratio at %d nodes: %.2f\n", LIST_NODES, show / plain);
  std::filesystem::remove_all(lobby, error);
  return 0;
}
