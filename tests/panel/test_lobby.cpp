/*
 * Builds a private lobby folder for a panel test by copying the sample lobby's files, the panel
 * DLL and the Wirehub DLL from build-time paths into a TempDir, then writing an AppConfig.xml with
 * area id 0. Every copy goes through CopyInto, which reads the source bytes and writes them under
 * the given relative name. RemoveLooseSkin, RemoveTheme and RestoreTheme delete or recopy fixed
 * subsets of kSampleFiles, so a test can take files away and put the theme back from the same
 * source.
 */
#include "test_lobby.h"

#include <gtest/gtest.h>

namespace {

const char kSampleLobby[] = GAMELIST_SAMPLE_LOBBY;
const char kPanel[] = GAMELIST_PANEL_DLL;
const char kWirehub[] = GAMELIST_WIREHUB_DLL;

// Each entry is a path relative both to the sample lobby and to the test folder, and it keeps the
// same relative name after copying; the per-user list sits under the folder named for
// SAMPLE_USER_ID.
const char* const kSampleFiles[] = {
    "gamelist_2.zip",
    "areagamelist_2.zip",
    "Users\\10001\\gamelist_2.zip",
    "Skins\\GameList\\Index.xml",
    "Skins\\GameList\\TreeStyle.tga",
    "Skins\\GameList\\TreeStyle.xml",
    "Skins\\theme\\GameList\\TreeView.xml",
    "Skins\\theme\\GameList\\TreeView.png",
    "Skins\\theme\\GameRoom\\TipBackground.xml",
    "Skins\\theme\\GameRoom\\TipBackground.png",
};
// Every entry also appears in kSampleFiles, so RestoreTheme recreates exactly what the constructor
// copied.
const char* const kTheme[] = {"Skins\\theme\\GameList\\TreeView.xml", "Skins\\theme\\GameList\\TreeView.png",
                              "Skins\\theme\\GameRoom\\TipBackground.xml",
                              "Skins\\theme\\GameRoom\\TipBackground.png"};
const char* const kLooseSkin[] = {"Skins\\GameList\\Index.xml", "Skins\\GameList\\TreeStyle.tga",
                                  "Skins\\GameList\\TreeStyle.xml"};

// Wine takes '/' for '\', but the build machine's paths are kept as given.
std::string WindowsPath(std::string path) {
  // Only forward slashes change, for example "C:/build/x.dll" becomes "C:\build\x.dll".
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

void CopyInto(const TempDir& dir, const std::string& source, const std::string& name) {
  const std::string bytes = ReadFileBytes(WindowsPath(source));
  // An empty read counts as failure; the ASSERT returns from CopyInto only, so Write is skipped
  // and the constructor carries on without that file.
  ASSERT_FALSE(bytes.empty()) << source;
  dir.Write(name, bytes);
}

}  // namespace

TestLobby::TestLobby() {
  // The source is the sample folder plus "\" plus the name, and the same name is used as the
  // destination.
  for (const char* name : kSampleFiles) CopyInto(dir_, std::string(kSampleLobby) + "\\" + name, name);
  CopyInto(dir_, kPanel, "Panels\\GameList.dll");
  CopyInto(dir_, kWirehub, "Wirehub.dll");
  dir_.Write("AppConfig.xml", "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<AppConfig areaid=\"0\"/>\n");
}

bool TestLobby::Exists(const std::string& name) const {
  // Any attribute value other than INVALID_FILE_ATTRIBUTES counts as present, so folders count
  // too.
  return ::GetFileAttributesA(File(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The result of DeleteFileA is ignored, so removing a file that is already gone does nothing.
void TestLobby::Remove(const std::string& name) const { ::DeleteFileA(File(name).c_str()); }

void TestLobby::RemoveLooseSkin() const {
  for (const char* name : kLooseSkin) Remove(name);
}

void TestLobby::RemoveTheme() const {
  for (const char* name : kTheme) Remove(name);
}

void TestLobby::RestoreTheme() const {
  for (const char* name : kTheme) CopyInto(dir_, std::string(kSampleLobby) + "\\" + name, name);
}
