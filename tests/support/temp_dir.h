// A directory of the test's own under the temporary folder, removed with
// everything in it when the object goes.
#pragma once

#include <string>

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Absolute path without a trailing separator.
  const std::string& Path() const { return path_; }
  // Path of a name inside the directory.
  std::string File(const std::string& name) const { return path_ + "\\" + name; }
  // Makes a sub-directory (and its parents); returns its path.
  std::string MakeDir(const std::string& name) const;
  // Writes bytes to a file inside the directory, making its folders.
  std::string Write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

// Reads a whole file; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);
