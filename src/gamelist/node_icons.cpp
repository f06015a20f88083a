#include "gamelist/node_icons.h"

#include <shellapi.h>

#include <cstdio>
#include <set>

#include "engine/paths.h"
#include "gamelist/game_node.h"
#include "resource_ids.h"
#include "wincore/module.h"

const ResourceIconSource RESOURCE_ICON_SOURCES[6] = {
    {NODE_ROOT, IDB_ROOT}, {NODE_BRANCH, IDB_BRANCH}, {NODE_WEB, IDB_WEB},
    {NODE_ZONE, IDB_ZONE}, {NODE_GAME, IDB_GAME},     {NODE_ROOM, IDB_ROOM},
};

const FileIconSource FILE_ICON_SOURCES[5] = {
    {NODE_ROOT, "Icon\\root.bmp"}, {NODE_ROOM, "Icon\\room.bmp"}, {NODE_BRANCH, "Icon\\branch.bmp"},
    {NODE_GAME, "Icon\\game.bmp"}, {NODE_WEB, "Icon\\web.bmp"},
};

namespace {

// A path of a game's folder: the pattern with the keyword in both places,
// resolved against the working directory. A path that would have to be cut
// is refused: a cut path names another file.
std::string GamePath(const char* pattern, const char* keyword) {
  if (keyword == nullptr) return std::string();
  char relative[VRN::PATH_BUFFER_SIZE];
  int length = std::snprintf(relative, sizeof relative, pattern, keyword, keyword);
  if (length < 0 || length >= static_cast<int>(sizeof relative)) return std::string();
  const char* full = VRN::MakeEnginePath(relative);
  return full != nullptr ? std::string(full) : std::string();
}

bool FileExists(const std::string& path) {
  if (path.empty()) return false;
  DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::string GameProgramPath(const char* keyword) { return GamePath("Games\\%s\\%s.exe", keyword); }

std::string GameBitmapPath(const char* keyword) {
  return GamePath("Games\\%s\\Config\\gameico.bmp", keyword);
}

HBITMAP LoadModuleBitmap(int resourceId) {
  return static_cast<HBITMAP>(::LoadImageA(wincore::CodeModule(), MAKEINTRESOURCEA(resourceId),
                                           IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
}

HBITMAP LoadBitmapFile(const std::string& path) {
  if (!FileExists(path)) return nullptr;
  return static_cast<HBITMAP>(
      ::LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
}

HICON LoadProgramIcon(const std::string& path) {
  if (!FileExists(path)) return nullptr;
  // Unlike ExtractIcon, this never hands back the pseudo handle 1 for a
  // file that is no program: the icon simply stays null.
  HICON icon = nullptr;
  ::ExtractIconExA(path.c_str(), 0, &icon, nullptr, 1);
  return icon;
}

HBITMAP IconTables::Find(int kind, int32_t key) const {
  if (kind < 0 || kind >= ICON_KIND_COUNT) return nullptr;
  auto found = tables_[kind].find(key);
  return found != tables_[kind].end() ? found->second : nullptr;
}

void IconTables::Store(int kind, int32_t key, HBITMAP bitmap) {
  if (bitmap == nullptr || kind < 0 || kind >= ICON_KIND_COUNT) return;
  HBITMAP& entry = tables_[kind][key];
  if (kind != 0 && entry != nullptr && entry != bitmap) replaced_.push_back(entry);
  entry = bitmap;
}

void IconTables::Release() {
  // A bitmap may sit under several keys or have been replaced and stored
  // again; each is deleted once.
  std::set<HBITMAP> owned(replaced_.begin(), replaced_.end());
  replaced_.clear();
  for (int kind = 1; kind < ICON_KIND_COUNT; ++kind) {
    for (const auto& entry : tables_[kind]) owned.insert(entry.second);
    tables_[kind].clear();
  }
  for (HBITMAP bitmap : owned) ::DeleteObject(bitmap);
}

void IconTables::ReleaseReplaced() {
  std::set<HBITMAP> unused(replaced_.begin(), replaced_.end());
  replaced_.clear();
  for (int kind = 1; kind < ICON_KIND_COUNT; ++kind) {
    for (const auto& entry : tables_[kind]) unused.erase(entry.second);
  }
  for (HBITMAP bitmap : unused) ::DeleteObject(bitmap);
}
