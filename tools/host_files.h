// File output for the generators that run on the build machine (make_skin,
// make_theme): POSIX, the C++ standard library and nothing else.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <string>

// Writes the bytes to path, replacing the file; false on any failure.
inline bool WriteFile(const std::string& path, const void* data, size_t size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

// Makes the folder and its parents; true when it exists afterwards.
inline bool MakeDirs(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
  }
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
