// Runs the gamelist tool as a separate program and keeps what it wrote.
#pragma once

#include <string>
#include <vector>

#include "program_runner.h"

using ToolRun = ProgramRun;

// Runs gamelist with these arguments (system code page) in the folder
// `workDir`; the tool's output streams are files, not a console.
ToolRun RunTool(const std::vector<std::string>& arguments, const std::string& workDir);

// Where the tool lives.
std::string ToolPath();
// A program of the build, by its path relative to the test program's folder.
std::string BuiltProgramPath(const char* relative);

// Expects the one line a failed run writes, "gamelist: ..." naming the
// problem with `phrase`, exit status 2 and nothing on standard output.
void ExpectFailure(const ToolRun& run, const std::string& phrase);
