/*
 * Points the engine log at a file named after the test and reads its lines back. The path is the
 * program's directory plus the name and "~0.log". Restart closes the log, deletes that file and
 * opens a new log, so every capture starts empty.
 */
#include "log_capture.h"

#include <windows.h>

#include <cstring>

#include "engine/log.h"
#include "temp_dir.h"

namespace {

std::string ModuleDirectory() {
  char name[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, name, sizeof name);
  *(std::strrchr(name, '\\') + 1) = '\0';
  return name;
}

}  // namespace

EngineLogCapture::EngineLogCapture(const std::string& name)
    : name_(name), path_(ModuleDirectory() + name + "~0.log") {
  Restart();
}

EngineLogCapture::~EngineLogCapture() {
  VRN::CloseEngineLog();
  DeleteFileA(path_.c_str());
}

void EngineLogCapture::Restart() {
  VRN::CloseEngineLog();
  DeleteFileA(path_.c_str());
  VRN::OpenEngineLog(nullptr, name_.c_str());
}

std::vector<std::string> EngineLogCapture::Lines() const {
  const std::string bytes = ReadFileBytes(path_);
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    const std::string line = bytes.substr(start, end - start);
    // A stamped line has '[' first and "] " at 20, 22 characters in all; only the text after the
    // stamp is kept.
    const bool stamped = line.size() >= 22 && line[0] == '[' && line.compare(20, 2, "] ") == 0;
    lines.push_back(stamped ? line.substr(22) : "<no time stamp> " + line);
  }
  return lines;
}
