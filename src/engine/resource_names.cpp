/*
 * Checks and qualifies resource names. IsNameCharacter accepts digits, ASCII letters and a fixed
 * set of signs, IsNameText applies it to a whole text, and QualifyName adds the global name space
 * to a name that has none.
 */
#include "engine/resource_names.h"

#include <cstdio>
#include <cstring>

#include "engine/paths.h"

namespace VRN {

bool IsNameCharacter(char c) {
  static constexpr char kSigns[] = " !#$%&()+,-;=@[]^_`{}~";
  if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  return c != '\0' && std::strchr(kSigns, c) != nullptr;
}

bool IsNameText(const char* text) {
  for (; *text != '\0'; ++text) {
    if (!IsNameCharacter(*text)) return false;
  }
  return true;
}

int QualifyName(char* out, const char* name) {
  if (name == nullptr || name[0] == '\0' || name[0] == '.') return 0;
  int dots = 0;
  for (const char* c = name; *c != '\0'; ++c) {
    if (*c == '.') {
      ++dots;
    } else if (!IsNameCharacter(*c)) {
      return 0;
    }
  }
  if (dots > 1) return 0;
  // With at most one dot, "Frame" becomes the global name space, a dot and "Frame", while
  // "Default.Frame" is copied as it is.
  const int length = dots == 0 ? std::snprintf(out, PATH_BUFFER_SIZE, "%s.%s", GLOBAL_NAME_SPACE, name)
                               : std::snprintf(out, PATH_BUFFER_SIZE, "%s", name);
  if (length < 0 || length >= PATH_BUFFER_SIZE) {
    out[0] = '\0';
    return 0;
  }
  return 1;
}

}  // namespace VRN
