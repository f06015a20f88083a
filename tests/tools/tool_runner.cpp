/*
 * Runs the gamelist tool, found beside the test executable, through RunProgram and checks the
 * single error line a failed run leaves.
 */
#include "tool_runner.h"

#include <windows.h>

#include <gtest/gtest.h>

std::string ToolPath() { return BuiltProgramPath(GAMELIST_TOOL_RELATIVE); }

std::string BuiltProgramPath(const char* relative) {
  char module[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, module, sizeof module);
  std::string path = module;
  // Keeps the folder up to its last separator; with none, npos + 1 is 0 and only the relative path
  // remains.
  path = path.substr(0, path.find_last_of("\\/") + 1) + relative;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

ToolRun RunTool(const std::vector<std::string>& arguments, const std::string& workDir) {
  return RunProgram(ToolPath(), arguments, workDir);
}

void ExpectFailure(const ToolRun& run, const std::string& phrase) {
  EXPECT_EQ(2, run.status);
  EXPECT_EQ("", run.out);
  EXPECT_EQ(0u, run.err.find("gamelist: ")) << run.err;
  EXPECT_NE(std::string::npos, run.err.find(phrase)) << run.err;
  EXPECT_EQ(run.err.size() - 1, run.err.find('\n')) << "one line: " << run.err;
}
