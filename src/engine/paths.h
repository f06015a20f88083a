// The engine's two process-wide directories (module and working directory)
// and the path combiner through which every relative file name is resolved.
// The buffers are shared and unguarded: they belong to the UI thread.
#pragma once

#include <windows.h>

namespace VRN {

// Every path buffer of the engine holds at most 259 characters and a NUL.
constexpr int PATH_BUFFER_SIZE = 260;

// Both \ and / separate the parts of a path.
inline bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

// Module set-up: the engine module becomes `instance` (or the process's main
// module), the module directory is derived from it and the working directory
// is set to the module directory.
void SetupModule(HINSTANCE instance);

// The module handle given to SetupModule (null before it).
HINSTANCE GetEngineModule();

// With an instance: the directory of that module, kept in a buffer that the
// next such call overwrites; without: the engine's module directory. Also
// copied to out (at most outLen characters) when both are given.
const char* GetModuleDir(HINSTANCE instance = nullptr, char* out = nullptr, int outLen = 0);

// The working directory (possibly empty), optionally copied to out.
const char* GetWorkDir(char* out = nullptr, int outLen = 0);

// Null: the working directory becomes the module directory. "": it becomes
// empty. Otherwise an existing absolute directory (drive letter and ':');
// trailing separators are dropped and '/' becomes '\'. Returns 1 or 0; on
// failure the working directory is unchanged.
int SetWorkDir(const char* path);

// Resolves path against base (see paths.cpp for the walk). A path with a
// drive is returned as it is; a base that is a drive alone ("C:", the form
// of a root directory) stands for that drive's root. The result goes to out
// (at most outLen characters) when both are given, otherwise to a shared
// buffer. Returns null when path or base is missing or the result would not
// fit 259 characters.
const char* CombinePath(const char* path, const char* base, char* out = nullptr, int outLen = 0);

// CombinePath of path and the working directory into a shared result buffer
// (each call overwrites it); then copied to out when given (at most outLen
// characters, the whole text when outLen is 0).
const char* MakeEnginePath(const char* path, char* out = nullptr, int outLen = 0);

}  // namespace VRN
