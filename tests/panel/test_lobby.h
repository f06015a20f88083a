// A lobby folder of the test's own, laid out as a lobby's working directory:
// the panel in Panels\GameList.dll, the stand-in Wirehub.dll, AppConfig.xml,
// the sample game lists, the loose engine skin and the theme atlases.
#pragma once

#include <windows.h>

#include <string>

#include "temp_dir.h"

class TestLobby {
 public:
  TestLobby();
  TestLobby(const TestLobby&) = delete;
  TestLobby& operator=(const TestLobby&) = delete;

  // The lobby folder, without a trailing separator.
  const std::string& Path() const { return dir_.Path(); }
  std::string File(const std::string& name) const { return dir_.File(name); }
  std::string Write(const std::string& name, const std::string& bytes) const { return dir_.Write(name, bytes); }
  bool Exists(const std::string& name) const;
  void Remove(const std::string& name) const;
  // Removes the loose skin folder's files.
  void RemoveLooseSkin() const;
  // Removes the theme's atlases, or puts them back.
  void RemoveTheme() const;
  void RestoreTheme() const;

  std::string PanelPath() const { return File("Panels\\GameList.dll"); }
  std::string WirehubPath() const { return File("Wirehub.dll"); }
  std::string ListPath() const { return File("gamelist_2.zip"); }
  std::string SkinPackPath() const { return File("Skins\\GameList.skin"); }

 private:
  TempDir dir_;
};

// The user of the sample lobby's per-user list.
constexpr int SAMPLE_USER_ID = 10001;
