#include "gamelist/game_list_manager.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/paths.h"
#include "gamelist/game_list_file.h"
#include "gamelist/game_list_schema.h"
#include "gamelist/host_call.h"
#include "shell/area_config.h"

namespace {

constexpr int MAIN_LIST_AREA_ID = 1;
constexpr char USER_LIST_FORMAT[] = "Users\\%d\\gamelist_2.zip";
constexpr char SHARED_LIST_NAME[] = "gamelist_2.zip";
constexpr char AREA_LIST_NAME[] = "areagamelist_2.zip";

// ReadPackedFile of a name in the engine's working directory.
bool ReadWorkFile(TiXmlDocument& document, const char* name) {
  char path[VRN::PATH_BUFFER_SIZE];
  if (VRN::MakeEnginePath(name, path, sizeof path) == nullptr) return false;
  return ReadPackedFile(document, path);
}

// A centre picked at random among those of nettype, else among all; the
// generator is seeded from the tick count on every call, so two calls in
// the same tick pick the same centre. Null when there are none. Counted in
// place rather than collected, so that picking allocates nothing.
template <typename Center>
const Center* PickCenter(const std::vector<Center>& centers, int nettype) {
  std::srand(GetTickCount());
  if (centers.empty()) return nullptr;
  if (nettype != 0) {
    size_t matching = 0;
    for (const Center& center : centers) matching += center.nettype == nettype ? 1 : 0;
    if (matching != 0) {
      size_t pick = std::rand() % matching;
      for (const Center& center : centers) {
        if (center.nettype == nettype && pick-- == 0) return &center;
      }
    }
  }
  return &centers[std::rand() % centers.size()];
}

// Loads a bitmap and stores it in the icon tables, which own it from then
// on; a bitmap that cannot be stored is deleted again.
void StoreNewIcon(IconTables& icons, int kind, int32_t key, HBITMAP bitmap) {
  try {
    icons.Store(kind, key, bitmap);
  } catch (...) {
    ::DeleteObject(bitmap);
    throw;
  }
}

GameListManager g_manager;

}  // namespace

GameListManager& GameListManager::Instance() { return g_manager; }

GameListManager::~GameListManager() {
  ReleaseIcons();
  Clear();
  hostListB_.clear();
  WaitForWorker();
  // The rest goes with the members; the recent games free the bitmaps of
  // their rows, which Clear has deleted.
}

void GameListManager::Clear() {
  recent_.Save();
  treesByKey_.clear();
  subTrees_.clear();
  webUrls_.clear();
  mainLoaded_ = 0;
  areaLoaded_ = 0;
  mainDocument_->Clear();
  areaDocument_->Clear();
  for (ContentTable& table : contentTables_) table.clear();
  // No row is left that could show a replaced default bitmap.
  icons_.ReleaseReplaced();
}

int GameListManager::LoadGameList(const char* path, int /*ignored*/) {
  return gamelist::HostCall(0, [&] {
    LoadResourceIcons();
    LoadFileIcons();
    TiXmlDocument document;
    if (!ReadPackedFile(document, path)) return 0;
    return ParseSections(&document);
  });
}

GameTreeRecord* GameListManager::FindTreeByArea(int areaId) {
  for (auto& entry : treesByKey_) {
    if (entry.second->areaId == areaId) return entry.second.get();
  }
  return nullptr;
}

GameTreeRecord* GameListManager::FindTreeByKey(const char* key) {
  if (key == nullptr) return nullptr;  // the transparent lookup copies nothing
  auto found = treesByKey_.find(key);
  return found != treesByKey_.end() ? found->second.get() : nullptr;
}

GameTreeRecord* GameListManager::FindTreeById(int treeId) {
  for (auto& entry : treesByKey_) {
    if (entry.second->id == treeId) return entry.second.get();
  }
  return nullptr;
}

GameTreeRecord* GameListManager::FindSubTree(int subTreeId) {
  auto found = subTrees_.find(subTreeId);
  return found != subTrees_.end() ? found->second.get() : nullptr;
}

int GameListManager::BuildSubTree(const TiXmlDocument* document, int subTreeId) {
  return gamelist::HostCall(0, [&] {
    if (FindSubTree(subTreeId) != nullptr) return 1;
    const TiXmlElement* root = document != nullptr ? document->RootElement() : nullptr;
    if (root == nullptr) return 0;
    return ReadSubTree(*root, subTreeId, *this);
  });
}

int GameListManager::LoadTree(int areaId, int subTreeId) {
  return gamelist::HostCall(0, [&] {
    if (areaId < MAIN_LIST_AREA_ID) return 0;
    if (!EnsureMainList()) return 0;
    if (areaId == MAIN_LIST_AREA_ID) return BuildSubTree(mainDocument_.get(), subTreeId);
    if (!EnsureAreaList()) return 0;
    return BuildSubTree(areaDocument_.get(), subTreeId);
  });
}

HICON GameListManager::LoadGameExeIcon(const char* keyword) {
  return gamelist::HostCall<HICON>(nullptr, [&] { return LoadProgramIcon(GameProgramPath(keyword)); });
}

HBITMAP GameListManager::LoadGameBitmap(const char* keyword) {
  return gamelist::HostCall<HBITMAP>(nullptr, [&] { return LoadBitmapFile(GameBitmapPath(keyword)); });
}

int GameListManager::LoadNodeGameIcon(GameNode* node) {
  if (node == nullptr || node->kind != NODE_GAME || node->content == nullptr ||
      node->content->recordKind != NODE_GAME) {
    return 0;
  }
  node->icon = GetGameIcon(node->content->keyword.c_str(), node->content->id);
  return node->icon != nullptr ? 1 : 0;
}

HBITMAP GameListManager::GetIcon(int key, int kind, int useDefault) const {
  switch (kind) {
    case NODE_ROOT:
    case NODE_BRANCH:
    case NODE_GAME:
    case NODE_WEB:
    case NODE_ZONE:
    case NODE_ROOM:
      break;
    default:
      return nullptr;
  }
  HBITMAP bitmap = icons_.Find(kind, key);
  if (bitmap == nullptr && useDefault) bitmap = icons_.Find(kind, DEFAULT_ICON_KEY);
  return bitmap;
}

void GameListManager::LoadResourceIcons() {
  gamelist::HostCall([&] {
    for (const ResourceIconSource& source : RESOURCE_ICON_SOURCES) {
      if (HBITMAP bitmap = LoadModuleBitmap(source.resourceId)) {
        StoreNewIcon(icons_, source.kind, DEFAULT_ICON_KEY, bitmap);
      }
    }
  });
}

void GameListManager::LoadFileIcons() {
  gamelist::HostCall([&] {
    for (const FileIconSource& source : FILE_ICON_SOURCES) {
      std::string path = AreaConfig::Instance().AreaFilePath(source.fileName);
      if (HBITMAP bitmap = LoadBitmapFile(path)) StoreNewIcon(icons_, source.kind, DEFAULT_ICON_KEY, bitmap);
    }
  });
}

void GameListManager::EnsureNodeIcon(GameNode* node) {
  // Only a game's record leads to a game's bitmap. GetGameIcon answers
  // from the cache when the game's bitmap is there.
  if (node == nullptr || node->content == nullptr || node->content->recordKind != NODE_GAME) return;
  node->icon = GetGameIcon(node->content->keyword.c_str(), node->content->id);
}

HBITMAP GameListManager::GetGameIcon(const char* keyword, int gameId) {
  return gamelist::HostCall<HBITMAP>(nullptr, [&] {
    if (HBITMAP cached = icons_.Find(NODE_GAME, gameId)) return cached;
    HBITMAP bitmap = LoadBitmapFile(GameBitmapPath(keyword));
    if (bitmap == nullptr) return icons_.Find(NODE_GAME, DEFAULT_ICON_KEY);
    StoreNewIcon(icons_, NODE_GAME, gameId, bitmap);
    return bitmap;
  });
}

void GameListManager::LoadPendingIcons() {
  for (GameNode* node : pendingIconNodes_) EnsureNodeIcon(node);
  pendingIconNodes_.clear();
}

void GameListManager::SetIcon(int key, HBITMAP bitmap, int kind) {
  // A bitmap that cannot be stored stays the caller's.
  gamelist::HostCall([&] { icons_.Store(kind, key, bitmap); });
}

void GameListManager::ReleaseIcons() { icons_.Release(); }

void GameListManager::WaitForWorker() {
  if (worker_ == nullptr) return;
  WaitForSingleObject(worker_, INFINITE);
  CloseHandle(worker_);
  worker_ = nullptr;
}

void GameListManager::AddDownloadCenter(const char* address, int nettype) {
  gamelist::HostCall([&] {
    DownloadCenterRecord center;
    center.nettype = nettype;
    center.dir = address;
    downloadCenters_.push_back(center);
  });
}

void GameListManager::ClearDownloadCenters() { downloadCenters_.clear(); }

int GameListManager::PickDownloadCenter(int nettype, char* buffer, int size) {
  const DownloadCenterRecord* center = PickCenter(downloadCenters_, nettype);
  const char* dir = center != nullptr ? center->dir.c_str() : "";
  if (buffer != nullptr && size > 0) std::strncpy(buffer, dir, size);
  return static_cast<int>(std::strlen(dir));
}

const char* GameListManager::PickOnlineCenter(int nettype) {
  const OnlineCenterRecord* center = PickCenter(onlineCenters_, nettype);
  return center != nullptr ? center->url.c_str() : "";
}

void GameListManager::ClearHostListA() { hostListA_.clear(); }

void GameListManager::AppendHostListA(const HostRecord& record) {
  gamelist::HostCall([&] { hostListA_.push_back(record); });
}

void GameListManager::ClearHostListB() { hostListB_.clear(); }

void GameListManager::AppendHostListB(const HostRecord& record) {
  gamelist::HostCall([&] { hostListB_.push_back(record); });
}

int GameListManager::LoadFavorites(const char* path, int /*ignored*/) {
  return gamelist::HostCall(0, [&] { return recent_.Load(*this, path); });
}

int GameListManager::AddRecentGame(int gameId, int treeId) {
  return gamelist::HostCall(0, [&] { return recent_.Add(*this, gameId, treeId); });
}

const char* GameListManager::GetWebUrl(int type) const {
  auto found = webUrls_.find(type);
  return found != webUrls_.end() ? found->second.url.c_str() : "";
}

int GameListManager::ParseSections(const TiXmlDocument* document) {
  const TiXmlElement* root = document != nullptr ? document->RootElement() : nullptr;
  if (root == nullptr) return 0;
  Sections sections;
  reading_ = &sections;
  try {
    ReadSections(*root, sections);
  } catch (...) {
    reading_ = nullptr;
    throw;
  }
  reading_ = nullptr;
  StoreSections(sections);
  return 1;
}

void GameListManager::ReadSections(const TiXmlElement& root, Sections& sections) {
  if (const TiXmlElement* section = root.FirstChildElement("WebURL")) {
    ReadWebUrls(*section, sections.webUrls);
  }
  if (const TiXmlElement* section = root.FirstChildElement("DownloadCenters")) {
    ReadDownloadCenters(*section, sections.downloadCenters);
  }
  if (const TiXmlElement* section = root.FirstChildElement("OnlineCenters")) {
    ReadOnlineCenters(*section, sections.onlineCenters);
  }
  // Games and rooms whose id is stored already are read and dropped when
  // stored; tree nodes find the stored ones first.
  if (const TiXmlElement* section = root.FirstChildElement("Games")) ReadGames(*section, sections.games);
  if (const TiXmlElement* section = root.FirstChildElement("GameRooms")) {
    ReadGameRooms(*section, sections.rooms);
  }
  if (const TiXmlElement* section = root.FirstChildElement("GameTrees")) {
    ReadGameTrees(*section, *this);
  }
}

void GameListManager::StoreSections(Sections& sections) {
  downloadCenters_.reserve(downloadCenters_.size() + sections.downloadCenters.size());
  onlineCenters_.reserve(onlineCenters_.size() + sections.onlineCenters.size());
  // Nothing below allocates: vectors with room, and map nodes handed over.
  for (const auto& entry : sections.webUrls) webUrls_.erase(entry.first);  // the last of a type wins
  webUrls_.merge(sections.webUrls);
  downloadCenters_.insert(downloadCenters_.end(), sections.downloadCenters.begin(),
                          sections.downloadCenters.end());
  onlineCenters_.insert(onlineCenters_.end(), sections.onlineCenters.begin(), sections.onlineCenters.end());
  // The first record of an id stays, and the first tree of a key: merge
  // leaves those already present behind, to go with `sections`.
  ContentTableOf(NODE_GAME).merge(sections.games);
  ContentTableOf(NODE_ROOM).merge(sections.rooms);
  treesByKey_.merge(sections.trees);
}

ContentRecord* GameListManager::FindContent(int kind, int id) const {
  if (kind < FIRST_CONTENT_KIND || kind > NODE_ROOM) return nullptr;
  const ContentTable& table = contentTables_[kind - FIRST_CONTENT_KIND];
  auto found = table.find(id);
  if (found != table.end()) return found->second.get();
  if (reading_ == nullptr || (kind != NODE_GAME && kind != NODE_ROOM)) return nullptr;
  const ContentTable& read = kind == NODE_GAME ? reading_->games : reading_->rooms;
  found = read.find(id);
  return found != read.end() ? found->second.get() : nullptr;
}

GameTreeRecord* GameListManager::AddTree(std::unique_ptr<GameTreeRecord> tree) {
  const char* key = tree->key.c_str();
  if (reading_ != nullptr) {
    // A key already stored stays with its tree; the new one goes now,
    // before its nodes are read.
    if (treesByKey_.find(key) != treesByKey_.end()) return nullptr;
    auto inserted = reading_->trees.try_emplace(key, std::move(tree));
    return inserted.second ? inserted.first->second.get() : nullptr;
  }
  // A tree whose key is taken stays with `tree` and goes with it.
  auto inserted = treesByKey_.try_emplace(key, std::move(tree));
  return inserted.second ? inserted.first->second.get() : nullptr;
}

GameTreeRecord* GameListManager::AddSubTree(std::unique_ptr<GameTreeRecord> tree) {
  const int32_t id = tree->id;
  auto inserted = subTrees_.try_emplace(id, std::move(tree));
  return inserted.second ? inserted.first->second.get() : nullptr;
}

bool GameListManager::EnsureMainList() {
  if (mainLoaded_) return true;
  char userList[VRN::PATH_BUFFER_SIZE];
  std::snprintf(userList, sizeof userList, USER_LIST_FORMAT, static_cast<int>(userId_));
  return ReadKeptList({userList, SHARED_LIST_NAME}, mainDocument_, mainLoaded_);
}

bool GameListManager::EnsureAreaList() {
  if (areaLoaded_) return true;
  return ReadKeptList({AREA_LIST_NAME}, areaDocument_, areaLoaded_);
}

bool GameListManager::ReadKeptList(std::initializer_list<const char*> names,
                                   std::unique_ptr<TiXmlDocument>& document, int32_t& loaded) {
  for (const char* name : names) {
    // A fresh document for each file: one that breaks off part-way must
    // not leave its first elements before the next file's.
    auto read = std::make_unique<TiXmlDocument>();
    if (!ReadWorkFile(*read, name)) continue;
    // A document without root element does not count as loaded: the next
    // call reads the files again.
    const int32_t parsed = ParseSections(read.get());
    document = std::move(read);
    loaded = parsed;
    return true;
  }
  return false;
}
