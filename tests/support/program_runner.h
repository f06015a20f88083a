// Runs a Windows program as a separate process, the way its users run it,
// and keeps what it wrote.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

struct ProgramRun {
  int status = -1;  // exit status
  std::string out;  // standard output, bytes as written
  std::string err;  // standard error
};

// Runs program with these arguments (system code page) in the folder
// `workDir`; its output streams are files, not a console. `whileRunning`,
// when given, is called with the process id about every 50 ms until the
// program ends. A program still running after two minutes is ended and
// the test fails.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& workDir,
                      const std::function<void(DWORD processId)>& whileRunning = {});
