/*
 * Reads packed game-list files into TinyXML documents and hands their sections to the schema
 * readers, which fill the content tables, web URLs, centres and trees through FindContent, AddTree
 * and AddSubTree. LoadTree reads the main list, and for areas above 1 also the area list, on first
 * need and keeps both documents, so sub-trees are built from them on demand. Node bitmaps live in
 * icons_, keyed by kind and id, with each kind's default under DEFAULT_ICON_KEY. Clear empties the
 * data but keeps the centres, host lists and user id.
 */
#include "gamelist/game_list_manager.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/paths.h"
#include "gamelist/game_list_file.h"
#include "gamelist/game_list_schema.h"
#include "shell/area_config.h"

namespace {

constexpr int MAIN_LIST_AREA_ID = 1;
constexpr char USER_LIST_FORMAT[] = "Users\\%d\\gamelist_2.zip";
constexpr char SHARED_LIST_NAME[] = "gamelist_2.zip";
constexpr char AREA_LIST_NAME[] = "areagamelist_2.zip";

// ReadPackedFile of a name in the engine's working directory.
bool ReadWorkFile(TiXmlDocument& document, const char* name) {
  // A null result from MakeEnginePath fails the read instead of using the buffer.
  char path[VRN::PATH_BUFFER_SIZE];
  if (VRN::MakeEnginePath(name, path, sizeof path) == nullptr) return false;
  return ReadPackedFile(document, path);
}

// A centre picked at random among those of nettype, else among all; the
// generator is seeded from the tick count on every call, so two calls in
// the same tick pick the same centre. Null when there are none.
template <typename Center>
const Center* PickCenter(const std::vector<Center>& centers, int nettype) {
  std::srand(GetTickCount());
  if (centers.empty()) return nullptr;
  if (nettype != 0) {
    std::vector<const Center*> matching;
    for (const Center& center : centers) {
      if (center.nettype == nettype) matching.push_back(&center);
    }
    // With nettype 3 and centres of nettypes 1, 3 and 3, matching holds the second and third and
    // one of them is picked; if no centre had nettype 3, the pick falls through to all three.
    if (!matching.empty()) return matching[std::rand() % matching.size()];
  }
  return &centers[std::rand() % centers.size()];
}

// Made as a static of the module, so its destructor runs when the module unloads.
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
  // Saving comes first, while the trees and content records are still in place.
  recent_.Save();
  treesByKey_.clear();
  subTrees_.clear();
  webUrls_.clear();
  // Resetting the flags makes the next LoadTree read both files again into the cleared documents.
  mainLoaded_ = 0;
  areaLoaded_ = 0;
  mainDocument_.Clear();
  areaDocument_.Clear();
  // Emptying a table deletes each of its content records through its unique_ptr.
  for (ContentTable& table : contentTables_) table.clear();
  // Each list load puts new default bitmaps in place; with every row gone
  // nothing shows the ones they replaced.
  icons_.ReleaseReplaced();
}

// Returns 0 when the file cannot be read, unpacked or parsed; otherwise ParseSections' result.
int GameListManager::LoadGameList(const char* path, int /*ignored*/) {
  LoadResourceIcons();
  LoadFileIcons();
  TiXmlDocument document;
  if (!ReadPackedFile(document, path)) return 0;
  return ParseSections(&document);
}

GameTreeRecord* GameListManager::FindTreeByArea(int areaId) {
  for (auto& entry : treesByKey_) {
    if (entry.second->areaId == areaId) return entry.second.get();
  }
  return nullptr;
}

GameTreeRecord* GameListManager::FindTreeByKey(const char* key) {
  if (key == nullptr) return nullptr;
  // The lookup is exact and byte-wise; the key must be zero-terminated.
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
  // A sub-tree already built is not built again, so a repeat call with the same id returns 1
  // without reading the document.
  if (FindSubTree(subTreeId) != nullptr) return 1;
  const TiXmlElement* root = document != nullptr ? document->RootElement() : nullptr;
  if (root == nullptr) return 0;
  return ReadSubTree(*root, subTreeId, *this);
}

int GameListManager::LoadTree(int areaId, int subTreeId) {
  // LoadTree(1, 7) builds sub-tree 7 from the main list; LoadTree(3, 7) first makes sure the main
  // list is loaded, then builds it from the area list, whose one document serves every area above
  // 1.
  if (areaId < MAIN_LIST_AREA_ID) return 0;
  if (!EnsureMainList()) return 0;
  if (areaId == MAIN_LIST_AREA_ID) return BuildSubTree(&mainDocument_, subTreeId);
  if (!EnsureAreaList()) return 0;
  return BuildSubTree(&areaDocument_, subTreeId);
}

HICON GameListManager::LoadGameExeIcon(const char* keyword) {
  return LoadProgramIcon(GameProgramPath(keyword));
}

HBITMAP GameListManager::LoadGameBitmap(const char* keyword) {
  return LoadBitmapFile(GameBitmapPath(keyword));
}

int GameListManager::LoadNodeGameIcon(GameNode* node) {
  // Both the node and its record must be games; any other node keeps its old icon.
  if (node == nullptr || node->kind != NODE_GAME || node->content == nullptr ||
      node->content->recordKind != NODE_GAME) {
    return 0;
  }
  node->icon = GetGameIcon(node->content->keyword.c_str(), node->content->id);
  return node->icon != nullptr ? 1 : 0;
}

HBITMAP GameListManager::GetIcon(int key, int kind, int useDefault) const {
  // Only the six listed kinds are read; any other kind gives null even with useDefault set.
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
  // The fallback entry is the one LoadResourceIcons and LoadFileIcons fill.
  if (bitmap == nullptr && useDefault) bitmap = icons_.Find(kind, DEFAULT_ICON_KEY);
  return bitmap;
}

void GameListManager::LoadResourceIcons() {
  for (const ResourceIconSource& source : RESOURCE_ICON_SOURCES) {
    SetIcon(DEFAULT_ICON_KEY, LoadModuleBitmap(source.resourceId), source.kind);
  }
}

void GameListManager::LoadFileIcons() {
  for (const FileIconSource& source : FILE_ICON_SOURCES) {
    // LoadGameList calls this after LoadResourceIcons, so an area icon file that loads replaces
    // the resource default of its kind.
    std::string path = AreaConfig::Instance().AreaFilePath(source.fileName);
    SetIcon(DEFAULT_ICON_KEY, LoadBitmapFile(path), source.kind);
  }
}

void GameListManager::EnsureNodeIcon(GameNode* node) {
  // Only a game's record leads to a game's bitmap. GetGameIcon answers
  // from the cache when the game's bitmap is there.
  if (node == nullptr || node->content == nullptr || node->content->recordKind != NODE_GAME) return;
  node->icon = GetGameIcon(node->content->keyword.c_str(), node->content->id);
}

HBITMAP GameListManager::GetGameIcon(const char* keyword, int gameId) {
  // The cache is keyed by game id alone; the keyword is used only on a miss.
  if (HBITMAP cached = icons_.Find(NODE_GAME, gameId)) return cached;
  HBITMAP bitmap = LoadGameBitmap(keyword);
  if (bitmap == nullptr) return icons_.Find(NODE_GAME, DEFAULT_ICON_KEY);
  SetIcon(gameId, bitmap, NODE_GAME);
  return bitmap;
}

void GameListManager::LoadPendingIcons() {
  for (GameNode* node : pendingIconNodes_) EnsureNodeIcon(node);
  pendingIconNodes_.clear();
}

void GameListManager::SetIcon(int key, HBITMAP bitmap, int kind) {
  icons_.Store(kind, key, bitmap);
}

void GameListManager::ReleaseIcons() { icons_.Release(); }

void GameListManager::WaitForWorker() {
  if (worker_ == nullptr) return;
  // Blocks with no timeout until the thread ends; clearing the handle makes a second call return
  // at once.
  WaitForSingleObject(worker_, INFINITE);
  CloseHandle(worker_);
  worker_ = nullptr;
}

void GameListManager::AddDownloadCenter(const char* address, int nettype) {
  // The record is copied into the vector; its id and keyword keep their defaults.
  DownloadCenterRecord center;
  center.nettype = nettype;
  center.dir = address;
  downloadCenters_.push_back(center);
}

void GameListManager::ClearDownloadCenters() { downloadCenters_.clear(); }

int GameListManager::PickDownloadCenter(int nettype, char* buffer, int size) {
  const DownloadCenterRecord* center = PickCenter(downloadCenters_, nettype);
  const char* dir = center != nullptr ? center->dir.c_str() : "";
  // With size 4 and dir "abcdef", the bytes "abcd" are copied with no terminator and 6 is
  // returned, so comparing the result with size shows the text was cut; a null buffer gets only
  // the length.
  if (buffer != nullptr && size > 0) std::strncpy(buffer, dir, size);
  return static_cast<int>(std::strlen(dir));
}

const char* GameListManager::PickOnlineCenter(int nettype) {
  const OnlineCenterRecord* center = PickCenter(onlineCenters_, nettype);
  return center != nullptr ? center->url.c_str() : "";
}

void GameListManager::ClearHostListA() { hostListA_.clear(); }

void GameListManager::AppendHostListA(const HostRecord& record) { hostListA_.push_back(record); }

void GameListManager::ClearHostListB() { hostListB_.clear(); }

void GameListManager::AppendHostListB(const HostRecord& record) { hostListB_.push_back(record); }

int GameListManager::LoadFavorites(const char* path, int /*ignored*/) { return recent_.Load(*this, path); }

int GameListManager::AddRecentGame(int gameId, int treeId) { return recent_.Add(*this, gameId, treeId); }

const char* GameListManager::GetWebUrl(int type) const {
  auto found = webUrls_.find(type);
  return found != webUrls_.end() ? found->second.url.c_str() : "";
}

int GameListManager::ParseSections(const TiXmlDocument* document) {
  const TiXmlElement* root = document != nullptr ? document->RootElement() : nullptr;
  if (root == nullptr) return 0;
  // Only the first element of each section name is read; a missing section is skipped, and the
  // result is 1 even when none is present.
  if (const TiXmlElement* section = root->FirstChildElement("WebURL")) {
    ReadWebUrls(*section, webUrls_);
  }
  if (const TiXmlElement* section = root->FirstChildElement("DownloadCenters")) {
    ReadDownloadCenters(*section, downloadCenters_);
  }
  if (const TiXmlElement* section = root->FirstChildElement("OnlineCenters")) {
    ReadOnlineCenters(*section, onlineCenters_);
  }
  if (const TiXmlElement* section = root->FirstChildElement("Games")) {
    ReadGames(*section, ContentTableOf(NODE_GAME));
  }
  if (const TiXmlElement* section = root->FirstChildElement("GameRooms")) {
    ReadGameRooms(*section, ContentTableOf(NODE_ROOM));
  }
  if (const TiXmlElement* section = root->FirstChildElement("GameTrees")) {
    ReadGameTrees(*section, *this);
  }
  return 1;
}

ContentRecord* GameListManager::FindContent(int kind, int id) const {
  // The highest kind with a table is NODE_ROOM; any kind outside the range gives null.
  if (kind < FIRST_CONTENT_KIND || kind > NODE_ROOM) return nullptr;
  const ContentTable& table = contentTables_[kind - FIRST_CONTENT_KIND];
  auto found = table.find(id);
  return found != table.end() ? found->second.get() : nullptr;
}

GameTreeRecord* GameListManager::AddTree(std::unique_ptr<GameTreeRecord> tree) {
  // The map keeps its own std::string copy of the tree's key text.
  std::string key = tree->key.c_str();
  // A tree whose key is taken stays with `tree` and goes with it.
  auto inserted = treesByKey_.try_emplace(std::move(key), std::move(tree));
  return inserted.second ? inserted.first->second.get() : nullptr;
}

GameTreeRecord* GameListManager::AddSubTree(std::unique_ptr<GameTreeRecord> tree) {
  const int32_t id = tree->id;
  // When the id is taken, the first sub-tree stays and the new one is destroyed with tree when it
  // goes out of scope.
  auto inserted = subTrees_.try_emplace(id, std::move(tree));
  return inserted.second ? inserted.first->second.get() : nullptr;
}

bool GameListManager::EnsureMainList() {
  if (mainLoaded_) return true;
  char userList[VRN::PATH_BUFFER_SIZE];
  // User 42 reads Users\42\gamelist_2.zip from the engine's working directory.
  std::snprintf(userList, sizeof userList, USER_LIST_FORMAT, static_cast<int>(userId_));
  mainDocument_.Clear();
  if (!ReadWorkFile(mainDocument_, userList)) {
    // A user's list that breaks off part-way leaves its first elements in
    // the document; they must not stand before the shared list's.
    mainDocument_.Clear();
    if (!ReadWorkFile(mainDocument_, SHARED_LIST_NAME)) return false;
  }
  // A document without root element does not count as loaded: the next
  // call reads the files again.
  mainLoaded_ = ParseSections(&mainDocument_);
  return true;
}

bool GameListManager::EnsureAreaList() {
  if (areaLoaded_) return true;
  areaDocument_.Clear();
  // There is no fallback file for the area list, and the main list stays loaded when this read
  // fails.
  if (!ReadWorkFile(areaDocument_, AREA_LIST_NAME)) return false;
  areaLoaded_ = ParseSections(&areaDocument_);
  return true;
}
