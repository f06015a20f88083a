#include "gamelist/recent_games.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include <io.h>
#include <tinyxml.h>

#include "gamelist/game_list_manager.h"
#include "gamelist/game_node.h"
#include "gamelist/node_icons.h"

namespace {

constexpr const char* kTemplate = "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<Favorites Version=\"1.0\" />\n";
constexpr size_t kMaxPathText = MAX_PATH - 1;

std::string TodayUtc() {
  SYSTEMTIME now;
  GetSystemTime(&now);
  char date[16];
  std::snprintf(date, sizeof date, "%4d-%02d-%02d", now.wYear, now.wMonth, now.wDay);
  return date;
}

const GameRecord* GameOf(GameListManager& manager, int gameId) {
  ContentRecord* record = manager.FindContent(NODE_GAME, gameId);
  return record != nullptr ? static_cast<const GameRecord*>(record) : nullptr;
}

// The wide, absolute form of an ANSI path with the prefix that lifts the
// MAX_PATH limit: the reader takes paths of up to 259 bytes, and the new
// file beside such a path needs four more. Empty when it cannot be made.
std::wstring LongPath(const std::string& path) {
  int length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, &wide[0], length);
  DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return std::wstring();
  std::wstring full(size, L'\0');
  size = GetFullPathNameW(wide.c_str(), size, &full[0], nullptr);
  if (size == 0 || size >= full.size()) return std::wstring();
  full.resize(size);
  if (full.compare(0, 4, L"\\\\?\\") == 0) return full;
  if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// Writes the document to a file beside path, makes it durable, then puts it
// in place of path in one step.
bool SaveReplacing(const TiXmlDocument& document, const std::string& path) {
  const std::wstring target = LongPath(path);
  if (target.empty()) return false;
  const std::wstring fresh = target + L".new";
  FILE* file = _wfopen(fresh.c_str(), L"wb");
  if (file == nullptr) return false;
  bool written = document.SaveFile(file);
  written = std::fflush(file) == 0 && written && !std::ferror(file) && _commit(_fileno(file)) == 0;
  written = std::fclose(file) == 0 && written;
  if (written && MoveFileExW(fresh.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  DeleteFileW(fresh.c_str());
  return false;
}

}  // namespace

RecentGames::~RecentGames() { FreeBitmaps(); }

void RecentGames::FreeBitmaps() {
  for (HBITMAP bitmap : bitmaps_) DeleteObject(bitmap);
  bitmaps_.clear();
}

void RecentGames::ReadFile(const char* path, std::list<RecentGameEntry>* entries) {
  TiXmlDocument document;
  if (path == nullptr || !document.LoadFile(path)) return;
  entries->clear();
  const TiXmlElement* root = document.RootElement();
  if (root == nullptr) return;
  // The list ends at the first sibling that is not an element or lacks
  // `id` or `treeid`; `weight`, `areaid` and `date` default to 0 and "".
  for (const TiXmlNode* node = root->FirstChildElement("Game"); node != nullptr; node = node->NextSibling()) {
    const TiXmlElement* game = node->ToElement();
    RecentGameEntry entry;
    if (game == nullptr || game->Attribute("id", &entry.id) == nullptr ||
        game->Attribute("treeid", &entry.treeId) == nullptr) {
      break;
    }
    game->Attribute("weight", &entry.weight);
    game->Attribute("areaid", &entry.areaId);
    const char* date = game->Attribute("date");
    entry.date = date != nullptr ? date : "";
    entries->push_back(entry);
  }
}

std::unique_ptr<GameNode> RecentGames::MakeGameNode(GameListManager& manager, GameTreeRecord& tree, int gameId,
                                                    const GameRecord& game, NewBitmaps& bitmaps) {
  auto node = std::make_unique<GameNode>(&tree, tree.root);
  node->contentId = gameId;
  node->content = const_cast<GameRecord*>(&game);
  node->kind = NODE_GAME;
  bitmaps.reserve(bitmaps.size() + 1);
  node->icon = manager.LoadGameBitmap(game.keyword.c_str());
  if (node->icon != nullptr) bitmaps.push_back(node->icon);
  return node;
}

void RecentGames::CopySource(GameNode* node, GameNode& original, const GameTreeRecord& source) {
  original.CopyChildrenTo(node);
  original.aliases.push_back(node);
  node->isCopy = 1;
  node->sourceTreeId = source.id;
  node->id = original.id;
  node->expand = original.expand;
  node->url = original.url;
  node->subTreeLoaded = original.subTreeLoaded;
  node->hasSubTree = original.hasSubTree;
  node->onlineCount = original.onlineCount;
  node->areaId = source.areaId;
  node->sourceNode = &original;
}

void RecentGames::RemoveRow(GameNode* node) {
  LeaveSource(node);
  if (node->parent != nullptr) node->parent->RemoveChild(node);
}

void RecentGames::LeaveSource(GameNode* node) {
  if (node->sourceNode == nullptr) return;
  std::vector<GameNode*>& aliases = node->sourceNode->aliases;
  aliases.erase(std::remove(aliases.begin(), aliases.end(), node), aliases.end());
  node->sourceNode = nullptr;
}

std::unique_ptr<GameTreeRecord> RecentGames::MakeTree(GameListManager& manager) {
  auto tree = std::make_unique<GameTreeRecord>(&manager);
  tree->name = RECENT_TREE_NAME;
  tree->key = RECENT_TREE_KEY;
  tree->id = RECENT_TREE_ID;
  tree->areaId = 0;
  auto root = std::make_unique<GameNode>(tree.get(), nullptr);
  root->kind = NODE_ROOT;
  root->icon = manager.GetIcon(DEFAULT_ICON_KEY, NODE_ROOT, 1);
  root->showCount = 0;
  root->gameIconsLoaded = 1;
  tree->root = root.release();
  return tree;
}

RecentGames::NewBitmaps::~NewBitmaps() {
  for (HBITMAP bitmap : *this) DeleteObject(bitmap);
}

RecentGames::NewRows::~NewRows() {
  for (std::unique_ptr<GameNode>& row : *this) {
    if (row != nullptr) LeaveSource(row.get());
  }
}

int RecentGames::Load(GameListManager& manager, const char* path) {
  // Everything that can run out of memory is done on the side first; the
  // list, the path and the tree change only once nothing can fail.
  std::list<RecentGameEntry> entries = entries_;
  ReadFile(path, &entries);
  std::string newPath = path != nullptr && std::strlen(path) <= kMaxPathText ? path : "";

  GameTreeRecord* tree = manager.FindTreeByKey(RECENT_TREE_KEY);
  if (tree != nullptr && tree->root == nullptr) {
    entries_.swap(entries);
    path_.swap(newPath);
    return 1;
  }
  std::unique_ptr<GameTreeRecord> fresh;
  if (tree == nullptr) fresh = MakeTree(manager);
  GameTreeRecord& target = tree != nullptr ? *tree : *fresh;

  NewBitmaps bitmaps;
  NewRows rows;
  for (const RecentGameEntry& entry : entries) {
    const GameRecord* game = GameOf(manager, entry.id);
    if (game == nullptr) continue;
    GameTreeRecord* source = manager.FindTreeById(entry.treeId);
    if (source == nullptr) continue;
    rows.reserve(rows.size() + 1);
    rows.push_back(MakeGameNode(manager, target, entry.id, *game, bitmaps));
    GameNode* node = rows.back().get();
    GameNode* original = source->FindInTree(entry.id, NODE_GAME);
    if (original == nullptr) continue;
    CopySource(node, *original, *source);
    node->nodeName = original->nodeName;
  }
  GameNode& root = *target.root;
  root.children.reserve(std::max(root.children.size(), rows.size()));
  if (fresh != nullptr && manager.AddTree(std::move(fresh)) == nullptr) return 1;

  // Loaded again before the manager was cleared: the rows are rebuilt
  // from the list instead of being added a second time.
  while (!root.children.empty()) RemoveRow(root.children.back());
  for (std::unique_ptr<GameNode>& row : rows) root.children.push_back(row.release());
  // No row of the old tree remains, so their bitmaps can go.
  FreeBitmaps();
  bitmaps_.swap(bitmaps);
  entries_.swap(entries);
  path_.swap(newPath);
  return 1;
}

int RecentGames::Add(GameListManager& manager, int gameId, int treeId) {
  for (RecentGameEntry& entry : entries_) {
    if (entry.id == gameId) {
      ++entry.weight;
      return 0;
    }
  }
  if (treeId == RECENT_TREE_ID) return 0;
  GameTreeRecord* recent = manager.FindTreeByKey(RECENT_TREE_KEY);
  const GameRecord* game = GameOf(manager, gameId);
  if (recent == nullptr || recent->root == nullptr || game == nullptr) return 1;
  // A start from a tree that does not exist changes nothing, not even by
  // making room for an entry that will not come.
  GameTreeRecord* source = manager.FindTreeById(treeId);
  if (source == nullptr) return 0;

  // What can run out of memory comes before any change.
  std::list<RecentGameEntry> fresh(1);
  RecentGameEntry& entry = fresh.front();
  entry.id = gameId;
  entry.treeId = treeId;
  entry.areaId = source->areaId;
  entry.date = TodayUtc();
  NewBitmaps bitmaps;
  NewRows rows;
  rows.reserve(1);
  rows.push_back(MakeGameNode(manager, *recent, gameId, *game, bitmaps));
  GameNode* node = rows.back().get();
  GameNode* original = source->FindInTree(gameId, NODE_GAME);
  if (original != nullptr) {
    // The node name is not copied here: the row shows the game's name
    // until the list is next loaded.
    CopySource(node, *original, *source);
    node->spare = original->spare;
  }
  std::vector<GameNode*, gamelist::PoolAllocator<GameNode*>>& children = recent->root->children;
  children.reserve(children.size() + 1);
  bitmaps_.reserve(bitmaps_.size() + bitmaps.size());

  if (entries_.size() >= MAX_RECENT_GAMES) {
    // The lowest weight goes; among equals the one added longest ago.
    auto evicted = entries_.begin();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->weight <= evicted->weight) evicted = it;
    }
    GameNode* row = recent->FindInTree(evicted->id, NODE_GAME);
    if (row != nullptr && row->parent != nullptr) RemoveRow(row);
    entries_.erase(evicted);
  }
  entries_.splice(entries_.begin(), fresh);
  children.insert(children.begin(), rows.back().release());
  bitmaps_.insert(bitmaps_.end(), bitmaps.begin(), bitmaps.end());
  bitmaps.clear();
  return 1;
}

int RecentGames::Save() {
  if (path_.empty()) return 0;
  std::string path;
  path.swap(path_);
  try {
    return Write(path) ? 1 : 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

bool RecentGames::Write(const std::string& path) const {
  TiXmlDocument document;
  document.Parse(kTemplate);
  TiXmlElement* favorites = document.FirstChildElement("Favorites");
  if (favorites == nullptr) return false;
  size_t written = 0;
  for (const RecentGameEntry& entry : entries_) {
    if (written++ == MAX_RECENT_GAMES) break;
    TiXmlElement game("Game");
    game.SetAttribute("date", entry.date.c_str());
    game.SetAttribute("id", entry.id);
    game.SetAttribute("treeid", entry.treeId);
    game.SetAttribute("weight", entry.weight);
    game.SetAttribute("areaid", entry.areaId);
    favorites->InsertEndChild(game);
  }
  return SaveReplacing(document, path);
}
