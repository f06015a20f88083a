// lobbyhost: the demo lobby. It loads the GameList panel from the lobby
// folder it lives in, drives it through its exports and interface slots the
// way a lobby does, prints every notification, and can act on rows and
// write a screenshot (see HelpText).
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "console.h"
#include "host_options.h"
#include "host_window.h"
#include "message_pump.h"
#include "panel_library.h"
#include "row_actions.h"
#include "screenshot.h"
#include "text_encoding.h"

namespace {

constexpr int EXIT_DONE = 0;
constexpr int EXIT_PANEL_FAILED = 1;
constexpr int EXIT_USAGE = 2;

// Time for what an action posted (menu commands, repaints, the panel's
// frames) to happen before the next one.
constexpr DWORD SETTLE_MS = 150;

int Fail(int status, const std::string& utf8Message) {
  WriteErrorText("lobbyhost: " + utf8Message + "\n");
  return status;
}

std::vector<std::wstring> Arguments() {
  int count = 0;
  LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> arguments;
  for (int i = 1; i < count; ++i) arguments.emplace_back(list[i]);
  LocalFree(list);
  return arguments;
}

// The folder this program is in, without a trailing separator.
std::string LobbyFolder() {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, path, sizeof path);
  std::string folder = path;
  return folder.substr(0, folder.find_last_of("\\/"));
}

void PrintLine(std::string_view utf8) {
  std::string line(utf8);
  line += '\n';
  WriteText(line);
}

int RunMessageLoop() {
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return EXIT_DONE;
}

// Runs the actions and the screenshot; the exit status.
int RunScript(const HostOptions& options, HostWindow& window) {
  PumpMessages(SETTLE_MS);
  RowActor actor(window.PanelWindow());
  for (const HostAction& action : options.actions) {
    std::string error;
    if (!actor.Run(action, &error)) return Fail(EXIT_USAGE, error);
    PumpMessages(SETTLE_MS);
  }
  if (!options.screenshot.empty()) {
    PumpMessages(SETTLE_MS);
    const ScreenPixels pixels = CaptureWindowArea(window);
    if (!WritePng(options.screenshot, pixels)) return Fail(EXIT_USAGE, "cannot write the screenshot " + WideToUtf8(options.screenshot));
    PrintLine("screenshot: " + std::to_string(pixels.width) + "x" + std::to_string(pixels.height));
  }
  return EXIT_DONE;
}

int Run(const HostOptions& options) {
  const std::string lobby = LobbyFolder();
  PanelLibrary library;
  std::string error;
  if (!library.Load(lobby, &error)) return Fail(EXIT_PANEL_FAILED, AnsiToUtf8(error));
  if (!library.Init()) {
    return Fail(EXIT_PANEL_FAILED, library.NetworkLibraryLoaded()
                                       ? "the panel did not start (PanelModelInit returned 0)"
                                       : "the panel did not start: Wirehub.dll is missing from " +
                                             AnsiToUtf8(lobby));
  }
  void* object = library.CreateInterface();
  if (object == nullptr) return Fail(EXIT_PANEL_FAILED, "the panel made no interface");
  PanelInterfaceRef panel(object);
  HostWindow window(panel, PrintLine);
  if (!window.Create(options.width, options.height)) return Fail(EXIT_PANEL_FAILED, "cannot create the window");
  int status = EXIT_DONE;
  if (!window.StartPanel(lobby, options.userId, options.onlineCount)) {
    status = Fail(EXIT_PANEL_FAILED, window.PanelWindow() == nullptr ? "the panel made no window"
                                                                     : "the panel loaded no game list");
  } else if (!options.actions.empty() || !options.screenshot.empty()) {
    status = RunScript(options, window);
  } else {
    return RunMessageLoop();
  }
  window.Destroy();
  PumpMessages(0);
  return status;
}

}  // namespace

int main() {
  HostOptions options;
  std::string error;
  if (!ParseOptions(Arguments(), &options, &error)) return Fail(EXIT_USAGE, error);
  if (options.help) {
    WriteText(HelpText());
    return EXIT_DONE;
  }
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TREEVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  return Run(options);
}
