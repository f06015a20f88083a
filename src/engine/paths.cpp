#include "engine/paths.h"

#include <cstring>
#include <string>

namespace VRN {
namespace {

HINSTANCE g_module = nullptr;
char g_moduleDir[PATH_BUFFER_SIZE] = "";
char g_workDir[PATH_BUFFER_SIZE] = "";
char g_otherModuleDir[PATH_BUFFER_SIZE] = "";
char g_combineResult[PATH_BUFFER_SIZE] = "";
char g_engineResult[PATH_BUFFER_SIZE] = "";

constexpr size_t MAX_PATH_TEXT = PATH_BUFFER_SIZE - 1;

bool HasDrive(const char* path) { return path[0] != '\0' && path[1] == ':'; }

// Copies at most outLen characters, always terminated, like lstrcpyn.
void CopyOut(const char* text, char* out, int outLen) {
  if (out == nullptr || outLen <= 0) return;
  lstrcpynA(out, text, outLen);
}

// The directory part of a module's file name; false when it does not fit.
bool ModuleDirectory(HINSTANCE module, char (&dir)[PATH_BUFFER_SIZE]) {
  char name[MAX_PATH + 1] = "";
  DWORD len = GetModuleFileNameA(module, name, sizeof name);
  if (len == 0 || len >= sizeof name) return false;
  char* slash = std::strrchr(name, '\\');
  if (slash != nullptr) *slash = '\0';
  if (std::strlen(name) > MAX_PATH_TEXT) return false;
  std::strcpy(dir, name);
  return true;
}

// Drops the last directory of a base that ends in a separator. A lone root
// separator stays; a last directory that is itself ".." gains another "..".
void DropLastDirectory(std::string& base, char sep) {
  if (base.size() <= 1) {
    if (base.size() == 1 && IsPathSeparator(base[0])) return;
    base.clear();
    return;
  }
  size_t end = base.size() - 1;  // the trailing separator
  size_t start = end;
  while (start > 0 && !IsPathSeparator(base[start - 1])) --start;
  if (base.compare(start, end - start, "..") == 0) {
    base += "..";
    base += sep;
    return;
  }
  base.erase(start);
}

}  // namespace

void SetupModule(HINSTANCE instance) {
  g_module = instance != nullptr ? instance : GetModuleHandleA(nullptr);
  if (!ModuleDirectory(g_module, g_moduleDir)) g_moduleDir[0] = '\0';
  std::strcpy(g_workDir, g_moduleDir);
}

HINSTANCE GetEngineModule() { return g_module; }

const char* GetModuleDir(HINSTANCE instance, char* out, int outLen) {
  const char* dir = g_moduleDir;
  if (instance != nullptr) {
    if (!ModuleDirectory(instance, g_otherModuleDir)) g_otherModuleDir[0] = '\0';
    dir = g_otherModuleDir;
  }
  CopyOut(dir, out, outLen);
  return dir;
}

const char* GetWorkDir(char* out, int outLen) {
  CopyOut(g_workDir, out, outLen);
  return g_workDir;
}

int SetWorkDir(const char* path) {
  if (path == nullptr) {
    std::strcpy(g_workDir, g_moduleDir);
    return 1;
  }
  if (path[0] == '\0') {
    g_workDir[0] = '\0';
    return 1;
  }
  if (!IsCharAlphaA(path[0]) || path[1] != ':') return 0;
  std::string dir = path;
  while (!dir.empty() && IsPathSeparator(dir.back())) dir.pop_back();
  if (dir.size() > MAX_PATH_TEXT) return 0;  // refused rather than cut
  DWORD attributes = GetFileAttributesA(dir.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
  for (char& c : dir) {
    if (c == '/') c = '\\';
  }
  std::strcpy(g_workDir, dir.c_str());
  return 1;
}

// Walks the leading parts of path against base: "." is skipped, ".." climbs
// one directory, a leading separator restarts from the root, and the first
// ordinary part ends the walk; the rest of path is taken as it is.
const char* CombinePath(const char* path, const char* base, char* out, int outLen) {
  if (path == nullptr || base == nullptr) return nullptr;
  if (std::strlen(path) > 1 && HasDrive(path)) return path;

  std::string dir = base;
  // A drive alone is that drive's root (the form a root directory is kept
  // in): "C:x" would name x in the process's current folder on C:.
  if (dir.size() == 2 && dir[1] == ':') dir += '\\';
  const char sep = (std::strchr(path, '\\') || dir.find('\\') != std::string::npos) ? '\\' : '/';
  std::string drive;
  if (dir.size() > 1 && dir[1] == ':') {
    drive = dir.substr(0, 2);
    dir.erase(0, 2);
  }
  if (!dir.empty() && !IsPathSeparator(dir.back())) dir += sep;

  const char* rest = path;
  while (!dir.empty()) {
    const char* end = std::strpbrk(rest, "\\/");
    if (end == nullptr) break;
    std::string part(rest, end);
    rest = end + 1;
    if (part.empty()) {
      dir.assign(1, sep);
      break;
    }
    if (part == ".") continue;
    if (part == "..") {
      DropLastDirectory(dir, sep);
      continue;
    }
    dir += part;
    dir += sep;
    break;
  }

  std::string result = drive + dir + rest;
  if (result.size() > MAX_PATH_TEXT) return nullptr;  // refused rather than cut
  for (char& c : result) {
    if (IsPathSeparator(c)) c = sep;
  }
  if (out != nullptr && outLen > 0) {
    CopyOut(result.c_str(), out, outLen);
    return out;
  }
  std::strcpy(g_combineResult, result.c_str());
  return g_combineResult;
}

const char* MakeEnginePath(const char* path, char* out, int outLen) {
  const char* result = CombinePath(path, g_workDir, g_engineResult, PATH_BUFFER_SIZE);
  if (result == nullptr) return nullptr;
  if (out != nullptr) {
    if (outLen > 0) {
      CopyOut(result, out, outLen);
    } else {
      std::strcpy(out, result);
    }
  }
  return result;
}

}  // namespace VRN
