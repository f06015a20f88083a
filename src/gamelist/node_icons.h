// Where the bitmaps left of the rows come from: the module's bitmap
// resources, the area's icon files and the games' own folders, and the
// tables that cache them for the data manager.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Key under which a kind's table holds the kind's default bitmap; the other
// keys of the game table are game ids.
constexpr int32_t DEFAULT_ICON_KEY = 0x10000;
// One icon table per kind 0 to 14.
constexpr int ICON_KIND_COUNT = 15;

// A default bitmap from the module's resources.
struct ResourceIconSource {
  int kind;
  int resourceId;
};
// A default bitmap from a file of the area folder, which replaces the
// resource bitmap of its kind when it can be loaded.
struct FileIconSource {
  int kind;
  const char* fileName;  // relative to the area folder
};
// In the order they are loaded. Zones have no file: they always show the
// resource bitmap.
extern const ResourceIconSource RESOURCE_ICON_SOURCES[6];
extern const FileIconSource FILE_ICON_SOURCES[5];

// "Games\<keyword>\<keyword>.exe" against the engine working directory;
// empty when the keyword is missing or the path would not fit a path buffer.
std::string GameProgramPath(const char* keyword);
// "Games\<keyword>\Config\gameico.bmp", the same way.
std::string GameBitmapPath(const char* keyword);

// A bitmap resource of the module that holds the code, at its own size and
// colours; null when there is none.
HBITMAP LoadModuleBitmap(int resourceId);
// A bitmap file at its own size; null when it is missing or not a bitmap.
HBITMAP LoadBitmapFile(const std::string& path);
// The first icon of a program (a large icon); null when the file is missing,
// is no program or has no icon. The caller destroys it.
HICON LoadProgramIcon(const std::string& path);

// The manager's icon caches: for each kind a table from keys to bitmaps.
// The tables of kinds 1 to 14 own what is stored in them, including the
// bitmaps that a later store under the same key replaced (rows may still
// show those): all go together when the tables are released. The table of
// kind 0 is served to nobody and owns nothing.
class IconTables {
 public:
  IconTables() = default;
  IconTables(const IconTables&) = delete;
  IconTables& operator=(const IconTables&) = delete;
  ~IconTables() { Release(); }

  // The bitmap under key in the kind's table; null when there is none.
  HBITMAP Find(int kind, int32_t key) const;
  // Puts bitmap under key in the kind's table (kinds 0 to 14). A null
  // bitmap or another kind changes nothing.
  void Store(int kind, int32_t key, HBITMAP bitmap);
  // Deletes every bitmap owned by the tables of kinds 1 to 14, once each,
  // and empties them.
  void Release();
  // Deletes the bitmaps that were replaced and are under no key any more;
  // for when no row can show them (every tree is gone).
  void ReleaseReplaced();

 private:
  std::map<int32_t, HBITMAP> tables_[ICON_KIND_COUNT];
  std::vector<HBITMAP> replaced_;  // replaced in the tables of kinds 1 to 14
};
