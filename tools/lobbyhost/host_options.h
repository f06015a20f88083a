// The demo host's command line.
#pragma once

#include <string>
#include <vector>

enum class ActionKind { Click, DoubleClick, RightClick, Menu, Wheel };

struct HostAction {
  ActionKind kind;
  std::string label;  // GBK: the row's text, for the three clicks
  int notches = 0;    // Wheel: notches down, negative for up
  std::string text;   // UTF-8: the action as given, for messages
};

struct HostOptions {
  int userId = 10001;
  int onlineCount = 12345;
  int width = 280;  // the panel's area: the window's client size
  int height = 560;
  std::vector<HostAction> actions;
  std::wstring screenshot;  // empty: none
  bool help = false;
};

// Parses the arguments after the program name (UTF-16, as the system gives
// them). False with a UTF-8 message on bad usage.
bool ParseOptions(const std::vector<std::wstring>& arguments, HostOptions* options, std::string* error);

// The text --help prints (UTF-8).
const char* HelpText();
