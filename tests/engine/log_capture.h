// The engine log of one test, read back line by line.
#pragma once

#include <string>
#include <vector>

// Opens a fresh engine log in the program's directory for one test and
// removes it again at the end.
class EngineLogCapture {
 public:
  explicit EngineLogCapture(const std::string& name);
  ~EngineLogCapture();
  EngineLogCapture(const EngineLogCapture&) = delete;
  EngineLogCapture& operator=(const EngineLogCapture&) = delete;

  // Starts again with an empty log.
  void Restart();
  // The texts of the lines logged so far, without their time stamps.
  std::vector<std::string> Lines() const;

 private:
  std::string name_;
  std::string path_;
};
