// The command line of one verb: its positional arguments, its switches
// (--utf8) and its options with a value (--password P), in any order.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

// What a verb accepts.
struct VerbSyntax {
  std::set<std::string> switches;  // "--utf8"
  std::set<std::string> options;   // "--password", followed by its value
  size_t positionals = 0;          // exact number of positional arguments
};

struct Arguments {
  std::vector<std::string> positionals;  // in the system's ANSI code page
  std::set<std::string> switches;
  std::map<std::string, std::string> options;

  bool Has(const std::string& name) const { return switches.count(name) != 0; }
  // The option's value, or null when it was not given.
  const char* Option(const std::string& name) const;
};

// Parses the arguments after the verb. "--help" is always a switch. False
// with a UTF-8 `error` for an unknown switch, a missing option value or a
// wrong number of positional arguments (not checked with --help).
bool ParseArguments(const std::vector<std::string>& words, const VerbSyntax& syntax,
                    Arguments* arguments, std::string* error);
