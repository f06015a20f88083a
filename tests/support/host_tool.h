// Runs a program of the build machine (Info-ZIP's zip and unzip, say) from a
// test running under Wine, so the tests can check that other tools read what
// the engine writes.
#pragma once

#include <string>

// Runs /usr/bin/TOOL with arguments (a shell command line) in dir and
// returns its exit code. -1, with a test failure added, when it cannot run:
// outside Wine, without the tool, or when it does not finish in two minutes.
int RunHostTool(const std::string& dir, const std::string& tool, const std::string& arguments);
