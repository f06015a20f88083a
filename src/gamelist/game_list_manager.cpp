#include "gamelist/game_list_manager.h"

#include <tinyxml.h>

#include "gamelist/game_list_schema.h"

GameTreeRecord* GameListManager::FindTreeByArea(int areaId) {
  for (auto& entry : treesByKey_) {
    if (entry.second->areaId == areaId) return entry.second.get();
  }
  return nullptr;
}

GameTreeRecord* GameListManager::FindTreeByKey(const char* key) {
  if (key == nullptr) return nullptr;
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
  if (FindSubTree(subTreeId) != nullptr) return 1;
  const TiXmlElement* root = document != nullptr ? document->RootElement() : nullptr;
  if (root == nullptr) return 0;
  return ReadSubTree(*root, subTreeId, *this);
}

const char* GameListManager::GetWebUrl(int type) const {
  auto found = webUrls_.find(type);
  return found != webUrls_.end() ? found->second.url.c_str() : "";
}

int GameListManager::ParseSections(const TiXmlDocument* document) {
  const TiXmlElement* root = document != nullptr ? document->RootElement() : nullptr;
  if (root == nullptr) return 0;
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
  if (kind < FIRST_CONTENT_KIND || kind > NODE_ROOM) return nullptr;
  const ContentTable& table = contentTables_[kind - FIRST_CONTENT_KIND];
  auto found = table.find(id);
  return found != table.end() ? found->second.get() : nullptr;
}

GameTreeRecord* GameListManager::AddTree(std::unique_ptr<GameTreeRecord> tree) {
  std::string key = tree->key.c_str();
  // A tree whose key is taken stays with `tree` and goes with it.
  auto inserted = treesByKey_.try_emplace(std::move(key), std::move(tree));
  return inserted.second ? inserted.first->second.get() : nullptr;
}

GameTreeRecord* GameListManager::AddSubTree(std::unique_ptr<GameTreeRecord> tree) {
  const int32_t id = tree->id;
  auto inserted = subTrees_.try_emplace(id, std::move(tree));
  return inserted.second ? inserted.first->second.get() : nullptr;
}
