// A text nested far deeper than the XML library's bound: enough levels to
// overflow any thread's stack if the parser recursed into all of them.
#pragma once

#include <string>

// `start` (an opening tag, say), then a million opening tags.
inline std::string DeeplyNestedXml(const std::string& start) {
  constexpr int LEVELS = 1000000;
  std::string text = start;
  text.reserve(start.size() + 3 * LEVELS);
  for (int i = 0; i < LEVELS; ++i) text += "<a>";
  return text;
}
