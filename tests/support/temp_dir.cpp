/*
 * Gives each test its own folder under the system temp folder, named after the process id and a
 * per-process counter. Destroying the TempDir removes the folder and everything in it. Names given
 * to Write and MakeDir may include subfolders, which are created as needed. ReadFileBytes reads a
 * whole file back, and gives an empty string when the file cannot be opened.
 */
#include "temp_dir.h"

#include <windows.h>

#include <cstdio>
#include <stdexcept>

namespace {

void RemoveTree(const std::string& dir) {
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((dir + "\\*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      std::string child = dir + "\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(child);
      } else {
        // Clears the read-only attribute first, since DeleteFileA fails on a read-only file.
        SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(child.c_str());
      }
    } while (FindNextFileA(find, &found));
    FindClose(find);
  }
  // Errors are ignored throughout, so anything that cannot be deleted is left behind.
  RemoveDirectoryA(dir.c_str());
}

void MakeDirs(const std::string& path) {
  // Starting at index 3 skips the drive root: for C:\a\b the first folder made is C:\a, then
  // C:\a\b. A folder that already exists makes CreateDirectoryA fail, and that failure is ignored.
  for (size_t i = 3; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '\\' || path[i] == '/') {
      CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
    }
  }
}

}  // namespace

TempDir::TempDir() {
  static unsigned counter = 0;
  char temp[MAX_PATH] = "";
  GetTempPathA(sizeof temp, temp);
  // Turns a short-name temp path into its long form, reading from and writing to the same buffer.
  GetLongPathNameA(temp, temp, sizeof temp);
  std::string base = temp;
  if (!base.empty() && base.back() == '\\') base.pop_back();
  char name[64];
  std::snprintf(name, sizeof name, "\\gltest-%lu-%u", GetCurrentProcessId(), counter++);
  path_ = base + name;
  // Removes anything left at this path by an earlier process with the same id.
  RemoveTree(path_);
  if (!CreateDirectoryA(path_.c_str(), nullptr)) throw std::runtime_error("cannot create " + path_);
}

TempDir::~TempDir() { RemoveTree(path_); }

std::string TempDir::MakeDir(const std::string& name) const {
  std::string dir = File(name);
  MakeDirs(dir);
  return dir;
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::string file = File(name);
  size_t slash = file.find_last_of("\\/");
  // Creates the parent folders of a name such as Skins\GameList\Index.xml before the file is
  // opened.
  MakeDirs(file.substr(0, slash));
  FILE* f = std::fopen(file.c_str(), "wb");
  if (f == nullptr) throw std::runtime_error("cannot write " + file);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return file;
}

std::string ReadFileBytes(const std::string& path) {
  std::string bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  // A missing or unreadable file gives an empty string, the same as an empty file.
  if (f == nullptr) return bytes;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
  std::fclose(f);
  return bytes;
}
