/*
 * Holds one area id, read from a configuration file's root element, and builds per-area file paths
 * from it and the engine's working directory.
 */
#include "shell/area_config.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <tinyxml.h>

#include "engine/paths.h"

AreaConfig& AreaConfig::Instance() {
  static AreaConfig instance;
  return instance;
}

int AreaConfig::Load(const char* path) {
  if (path == nullptr) return 0;
  TiXmlDocument document;
  if (!document.LoadFile(path)) return 0;
  const TiXmlElement* root = document.RootElement();
  if (root == nullptr) return 0;
  const char* value = root->Attribute("areaid");
  if (value == nullptr) value = root->Attribute("area");
  // A non-numeric attribute gives 0.
  areaId_ = value != nullptr ? std::atoi(value) : 0;
  return 1;
}

std::string AreaConfig::AreaFilePath(const char* fileName) const {
  const char* workDir = VRN::GetWorkDir();
  if (fileName == nullptr) fileName = "";
  // With a null buffer of size 0, snprintf only measures the text; length + 1 leaves room for the
  // terminator.
  int length = std::snprintf(nullptr, 0, "%s\\Area\\%d\\%s", workDir, areaId_, fileName);
  std::vector<char> text(length + 1);
  std::snprintf(text.data(), text.size(), "%s\\Area\\%d\\%s", workDir, areaId_, fileName);
  return std::string(text.data(), length);
}
