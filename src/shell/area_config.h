// The lobby keeps area-specific files in one folder per area; the panel
// learns its area from the host's AppConfig.xml and builds paths from it.
#pragma once

#include <string>

class AreaConfig {
 public:
  // The one instance of the process, made on first use.
  static AreaConfig& Instance();

  AreaConfig() = default;
  virtual ~AreaConfig() = default;
  AreaConfig(const AreaConfig&) = delete;
  AreaConfig& operator=(const AreaConfig&) = delete;

  // Reads the area id from the root element of a configuration file:
  // `areaid`, else `area`, else 0. Returns 1, or 0 when the file cannot be
  // read or parsed or has no root element (the area id is then unchanged).
  int Load(const char* path);

  // "<working dir>\Area\<area id>\<fileName>", with the working directory
  // as it is at the time of the call.
  std::string AreaFilePath(const char* fileName) const;

  int AreaId() const { return areaId_; }

 private:
  int areaId_ = 0;
};
