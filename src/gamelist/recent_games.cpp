#include "gamelist/recent_games.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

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

// Writes the document to a file beside path, makes it durable, then puts it
// in place of path in one step.
bool SaveReplacing(const TiXmlDocument& document, const std::string& path) {
  std::string fresh = path + ".new";
  FILE* file = std::fopen(fresh.c_str(), "wb");
  if (file == nullptr) return false;
  bool written = document.SaveFile(file);
  written = std::fflush(file) == 0 && written && !std::ferror(file) && _commit(_fileno(file)) == 0;
  written = std::fclose(file) == 0 && written;
  if (written && MoveFileExA(fresh.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  DeleteFileA(fresh.c_str());
  return false;
}

}  // namespace

RecentGames::~RecentGames() { FreeBitmaps(); }

void RecentGames::FreeBitmaps() {
  for (HBITMAP bitmap : bitmaps_) DeleteObject(bitmap);
  bitmaps_.clear();
}

void RecentGames::ReadFile(const char* path) {
  TiXmlDocument document;
  if (path == nullptr || !document.LoadFile(path)) return;
  entries_.clear();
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
    entries_.push_back(entry);
  }
}

GameNode* RecentGames::MakeGameNode(GameListManager& manager, GameTreeRecord& tree, int gameId,
                                    const GameRecord& game) {
  auto* node = new GameNode(&tree, tree.root);
  node->contentId = gameId;
  node->content = const_cast<GameRecord*>(&game);
  node->kind = NODE_GAME;
  node->icon = manager.LoadGameBitmap(game.keyword.c_str());
  if (node->icon != nullptr) bitmaps_.push_back(node->icon);
  return node;
}

void RecentGames::CopySource(GameNode* node, GameNode& original, const GameTreeRecord& source) {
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
  original.aliases.push_back(node);
  original.CloneChildrenInto(node);
}

void RecentGames::RemoveRow(GameNode* node) {
  if (node->sourceNode != nullptr) {
    std::vector<GameNode*>& aliases = node->sourceNode->aliases;
    aliases.erase(std::remove(aliases.begin(), aliases.end(), node), aliases.end());
  }
  if (node->parent != nullptr) node->parent->RemoveChild(node);
}

int RecentGames::Load(GameListManager& manager, const char* path) {
  ReadFile(path);
  path_ = path != nullptr && std::strlen(path) <= kMaxPathText ? path : "";

  GameTreeRecord* tree = manager.FindTreeByKey(RECENT_TREE_KEY);
  if (tree != nullptr && tree->root != nullptr) {
    // Loaded again before the manager was cleared: the rows are rebuilt
    // from the list instead of being added a second time.
    while (!tree->root->children.empty()) RemoveRow(tree->root->children.back());
  } else if (tree == nullptr) {
    auto fresh = std::make_unique<GameTreeRecord>(&manager);
    fresh->name = RECENT_TREE_NAME;
    fresh->key = RECENT_TREE_KEY;
    fresh->id = RECENT_TREE_ID;
    fresh->areaId = 0;
    GameNode* root = new GameNode(fresh.get(), nullptr);
    root->kind = NODE_ROOT;
    root->icon = manager.GetIcon(DEFAULT_ICON_KEY, NODE_ROOT, 1);
    root->showCount = 0;
    root->gameIconsLoaded = 1;
    fresh->root = root;
    tree = manager.AddTree(std::move(fresh));
  }
  if (tree == nullptr || tree->root == nullptr) return 1;
  // No row of the old tree remains, so their bitmaps can go.
  FreeBitmaps();

  for (const RecentGameEntry& entry : entries_) {
    const GameRecord* game = GameOf(manager, entry.id);
    if (game == nullptr) continue;
    GameTreeRecord* source = manager.FindTreeById(entry.treeId);
    if (source == nullptr) continue;
    GameNode* node = tree->root->AppendChild(std::unique_ptr<GameNode>(MakeGameNode(manager, *tree, entry.id, *game)));
    GameNode* original = source->FindInTree(entry.id, NODE_GAME);
    if (original == nullptr) continue;
    CopySource(node, *original, *source);
    node->nodeName = original->nodeName;
  }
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

  GameTreeRecord* source = manager.FindTreeById(treeId);
  if (source == nullptr) return 0;
  RecentGameEntry entry;
  entry.id = gameId;
  entry.treeId = treeId;
  entry.areaId = source->areaId;
  entry.date = TodayUtc();
  entries_.push_front(entry);

  GameNode* node = MakeGameNode(manager, *recent, gameId, *game);
  recent->root->children.insert(recent->root->children.begin(), node);
  GameNode* original = source->FindInTree(gameId, NODE_GAME);
  if (original != nullptr) {
    // The node name is not copied here: the row shows the game's name
    // until the list is next loaded.
    CopySource(node, *original, *source);
    node->spare = original->spare;
  }
  return 1;
}

int RecentGames::Save() {
  if (path_.empty()) return 0;
  std::string path = path_;
  path_.clear();
  TiXmlDocument document;
  document.Parse(kTemplate);
  TiXmlElement* favorites = document.FirstChildElement("Favorites");
  if (favorites == nullptr) return 0;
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
  return SaveReplacing(document, path) ? 1 : 0;
}
