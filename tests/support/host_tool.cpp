#include "host_tool.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace {

// The host's path of a Unix program as Wine names it; empty outside Wine.
std::string WinePath(const char* unixPath) {
  using DosFileName = WCHAR*(CDECL*)(const char*);
  FARPROC proc = GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_dos_file_name");
  if (proc == nullptr) return "";
  WCHAR* wide = reinterpret_cast<DosFileName>(reinterpret_cast<void*>(proc))(unixPath);
  if (wide == nullptr) return "";
  char path[MAX_PATH] = "";
  WideCharToMultiByte(CP_ACP, 0, wide, -1, path, sizeof path, nullptr, nullptr);
  HeapFree(GetProcessHeap(), 0, wide);
  return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES ? path : "";
}

}  // namespace

// Wine starts a Unix program outside its own processes and hands back no
// handle to wait on, so the program runs under the host's shell, which
// leaves the exit code in a file.
int RunHostTool(const std::string& dir, const std::string& tool, const std::string& arguments) {
  const std::string shell = WinePath("/bin/sh");
  if (shell.empty() || WinePath(("/usr/bin/" + tool).c_str()).empty()) {
    ADD_FAILURE() << "needs Wine and the host's " << tool << " (scripts/setup installs it)";
    return -1;
  }
  const std::string status = dir + "\\tool.status";
  DeleteFileA(status.c_str());
  std::string command = "\"" + shell + "\" -c \"/usr/bin/" + tool + " " + arguments +
                        " >/dev/null; echo $? >tool.status.part; mv tool.status.part tool.status\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(shell.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(),
                      &startup, &process)) {
    ADD_FAILURE() << "cannot run " << command;
    return -1;
  }
  if (process.hThread != nullptr) CloseHandle(process.hThread);
  if (process.hProcess != nullptr) CloseHandle(process.hProcess);
  for (int waited = 0; waited < 120000; waited += 20) {
    const std::string code = ReadFileBytes(status);
    if (!code.empty()) {
      DeleteFileA(status.c_str());
      return std::stoi(code);
    }
    Sleep(20);
  }
  ADD_FAILURE() << tool << " did not finish";
  return -1;
}
