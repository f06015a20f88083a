/*
 * Turns the host's UTF-16 arguments into HostOptions. ParseOptions walks them as option and value
 * pairs. Numbers go through ParseNumber, sizes through ParseSize, and each --do value through
 * ParseAction, which adds one HostAction per use in the order given. Any failure stops parsing at
 * once with a UTF-8 message in error, and options keeps whatever was set before it.
 */
#include "host_options.h"

#include <cstdint>
#include <cwchar>

#include "text_encoding.h"

namespace {

// A whole decimal number in [low, high].
bool ParseNumber(const std::wstring& text, long low, long high, int* value) {
  // An empty string must be refused here, because wcstol converts nothing, leaves end at the
  // terminator and would pass it as 0.
  if (text.empty()) return false;
  wchar_t* end = nullptr;
  const long number = std::wcstol(text.c_str(), &end, 10);
  // Trailing text such as "12px" leaves end short of the terminator and fails. The range is
  // checked on the long, before the narrowing cast.
  if (*end != L'\0' || number < low || number > high) return false;
  *value = static_cast<int>(number);
  return true;
}

bool ParseSize(const std::wstring& text, int* width, int* height) {
  // Splits at the first x or X: "280x560" gives "280" and "560", both required in 120..4000, so
  // "100x560" and a bare "280" fail.
  const size_t x = text.find_first_of(L"xX");
  return x != std::wstring::npos && ParseNumber(text.substr(0, x), 120, 4000, width) &&
         ParseNumber(text.substr(x + 1), 120, 4000, height);
}

bool ParseAction(const std::wstring& text, HostAction* action, std::string* error) {
  // The verb ends at the first space, and everything after that one space is the argument, so
  // "click My Games" has the label "My Games".
  const size_t space = text.find(L' ');
  const std::wstring verb = text.substr(0, space);
  const std::wstring rest = space == std::wstring::npos ? L"" : text.substr(space + 1);
  // Kept before the verb is known so that the unknown-action error below can quote the action as
  // given.
  action->text = WideToUtf8(text);
  struct RowVerb {
    const wchar_t* name;
    ActionKind kind;
  };
  for (const RowVerb& row : {RowVerb{L"click", ActionKind::Click}, RowVerb{L"dblclick", ActionKind::DoubleClick},
                             RowVerb{L"rclick", ActionKind::RightClick}}) {
    if (verb != row.name) continue;
    if (rest.empty()) {
      *error = "--do " + WideToUtf8(verb) + " needs the label of a row";
      return false;
    }
    action->kind = row.kind;
    // Converted to GBK to match the row texts the panel shows.
    action->label = WideToGbk(rest);
    return true;
  }
  // menu takes no argument; "menu x" falls through to the unknown-action error.
  if (verb == L"menu" && rest.empty()) {
    action->kind = ActionKind::Menu;
    return true;
  }
  // A missing, non-numeric or out-of-range wheel count also ends at the unknown-action error, not
  // a bad-value one.
  if (verb == L"wheel" && ParseNumber(rest, -1000, 1000, &action->notches)) {
    action->kind = ActionKind::Wheel;
    return true;
  }
  *error = "unknown action \"" + action->text + "\" (see --help)";
  return false;
}

}  // namespace

bool ParseOptions(const std::vector<std::wstring>& arguments, HostOptions* options, std::string* error) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::wstring& name = arguments[i];
    // --help takes no value and does not stop the loop, so a bad option after it still fails.
    if (name == L"--help") {
      options->help = true;
      continue;
    }
    if (name != L"--user" && name != L"--online" && name != L"--size" && name != L"--do" &&
        name != L"--screenshot") {
      *error = "unknown option " + WideToUtf8(name) + " (see --help)";
      return false;
    }
    // Every other option takes the next argument as its value, even one that looks like an option:
    // "--size --help" makes "--help" the size and fails on it.
    if (i + 1 == arguments.size()) {
      *error = WideToUtf8(name) + " needs a value";
      return false;
    }
    const std::wstring& value = arguments[++i];
    bool ok = true;
    if (name == L"--user") {
      // --user takes any 32-bit value, negatives included; --online only 0 and up.
      ok = ParseNumber(value, INT32_MIN, INT32_MAX, &options->userId);
    } else if (name == L"--online") {
      ok = ParseNumber(value, 0, INT32_MAX, &options->onlineCount);
    } else if (name == L"--size") {
      ok = ParseSize(value, &options->width, &options->height);
    } else if (name == L"--screenshot") {
      ok = !value.empty();
      options->screenshot = value;
    } else {
      HostAction action{};
      // ParseAction has written its own message, so this returns at once instead of reaching the
      // generic bad-value text below.
      if (!ParseAction(value, &action, error)) return false;
      options->actions.push_back(action);
    }
    if (!ok) {
      *error = "bad value for " + WideToUtf8(name) + ": " + WideToUtf8(value);
      return false;
    }
  }
  return true;
}

const char* HelpText() {
  return "usage: lobbyhost [options]\n"
         "Runs the GameList panel the way a lobby does, in a window of its own, with\n"
         "the folder this program is in as the lobby: Wirehub.dll, then\n"
         "Panels\\GameList.dll. Every notification the panel sends is printed as one\n"
         "line of UTF-8 text: code, node id, kind, flag and label.\n"
         "\n"
         "  --user ID          the user whose list and recently played games are shown\n"
         "                     (default 10001)\n"
         "  --online N         players online, for the panel's header (default 12345)\n"
         "  --size WxH         size of the panel area (default 280x560)\n"
         "  --do ACTION        act on the panel with mouse messages; repeatable, run in\n"
         "                     order:\n"
         "                       click LABEL     left click on the row showing LABEL\n"
         "                       dblclick LABEL  double click on that row\n"
         "                       rclick LABEL    right click on that row\n"
         "                       menu            choose the item of the open popup menu\n"
         "                       wheel N         turn the wheel N notches down (N < 0: up)\n"
         "  --screenshot FILE  after the actions, write the window as it appears on the\n"
         "                     screen, popups included, to FILE (PNG)\n"
         "  --help             show this help\n"
         "\n"
         "With --do or --screenshot the host exits when done; otherwise it runs until\n"
         "its window is closed. A double click on a game starts it (it joins the\n"
         "recently played games); the menu's help command prints the help address.\n"
         "Exit status: 0 done, 1 the panel could not be loaded or started, 2 bad usage,\n"
         "a row that is not shown or a screenshot that cannot be written.\n";
}
