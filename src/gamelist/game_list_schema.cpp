#include "gamelist/game_list_schema.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace {

// Reads decimal text like atoi: leading blanks, a sign, digits up to the
// first other character, 0 without digits; saturates where atoi would not
// be defined. Written out: the C library's conversion consults the locale
// on every call and cost more than all the rest of reading a large list.
int32_t Decimal(const char* text) {
  constexpr int64_t LIMIT = int64_t{INT32_MAX} + 1;
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) value = std::min(value * 10 + (*p - '0'), LIMIT);
  return static_cast<int32_t>(negative ? -value : std::min(value, LIMIT - 1));
}

// A required numeric attribute; false when it is missing.
bool Required(const TiXmlElement& element, const char* name, int32_t* value) {
  const char* text = element.Attribute(name);
  if (text == nullptr) return false;
  *value = Decimal(text);
  return true;
}

int32_t Optional(const TiXmlElement& element, const char* name, int32_t absent) {
  const char* text = element.Attribute(name);
  return text != nullptr ? Decimal(text) : absent;
}

// A text attribute; empty when missing.
RefString Text(const TiXmlElement& element, const char* name) {
  return RefString(element.Attribute(name));
}

// Visits the child elements of a record or node list in order, stopping at
// the first child that is not an element (a comment, say).
template <typename Visit>
void ForEachListElement(const TiXmlElement& list, Visit visit) {
  for (const TiXmlNode* child = list.FirstChild(); child != nullptr; child = child->NextSibling()) {
    const TiXmlElement* element = child->ToElement();
    if (element == nullptr) return;
    visit(*element);
  }
}

// A tree's root: kind 1, no parent.
std::unique_ptr<GameNode> MakeRoot(GameTreeRecord* tree, const GameListManager& manager) {
  auto root = std::make_unique<GameNode>(tree, nullptr);
  root->kind = NODE_ROOT;
  root->icon = manager.GetIcon(DEFAULT_ICON_KEY, NODE_ROOT, 1);
  return root;
}

// Reads the node elements below `element` into parent; the elements read
// here are at `depth` (1 directly below a tree element or SubTree).
void ReadNodes(const TiXmlElement& element, GameNode& parent, const GameListManager& manager,
               int depth) {
  if (depth > MAX_NODE_DEPTH) return;
  ForEachListElement(element, [&](const TiXmlElement& nodeElement) {
    int32_t id = 0;
    int32_t kind = 0;
    if (!Required(nodeElement, "id", &id) || !Required(nodeElement, "nodetypeid", &kind)) return;
    auto node = std::make_unique<GameNode>(parent.owner, &parent);
    node->id = id;
    node->kind = kind;
    node->contentId = Optional(nodeElement, "contentid", node->contentId);
    node->expand = Optional(nodeElement, "expand", node->expand);
    node->url = Text(nodeElement, "url");
    node->nodeName = Text(nodeElement, "nodename");
    node->hasSubTree = Optional(nodeElement, "havesubtree", node->hasSubTree);
    if (kind == NODE_GAME || kind == NODE_ROOM) {
      node->content = manager.FindContent(kind, node->contentId);
    }
    node->icon = manager.GetIcon(DEFAULT_ICON_KEY, kind, 1);
    GameNode* added = parent.AppendChild(std::move(node));
    if (nodeElement.FirstChild() != nullptr) ReadNodes(nodeElement, *added, manager, depth + 1);
  });
}

}  // namespace

void ReadWebUrls(const TiXmlElement& section, WebUrlTable& table) {
  ForEachListElement(section, [&](const TiXmlElement& element) {
    WebUrlRecord record;
    if (!Required(element, "id", &record.id) || !Required(element, "type", &record.type)) return;
    record.url = Text(element, "url");
    record.config = Text(element, "config");
    table[record.type] = record;
  });
}

void ReadDownloadCenters(const TiXmlElement& section, std::vector<DownloadCenterRecord>& centers) {
  ForEachListElement(section, [&](const TiXmlElement& element) {
    DownloadCenterRecord record;
    if (!Required(element, "id", &record.id) || !Required(element, "nettype", &record.nettype)) {
      return;
    }
    record.keyword = Text(element, "keyword");
    record.dir = Text(element, "dir");
    centers.push_back(record);
  });
}

void ReadOnlineCenters(const TiXmlElement& section, std::vector<OnlineCenterRecord>& centers) {
  ForEachListElement(section, [&](const TiXmlElement& element) {
    OnlineCenterRecord record;
    if (!Required(element, "id", &record.id) || !Required(element, "nettype", &record.nettype)) {
      return;
    }
    record.url = Text(element, "url");
    centers.push_back(record);
  });
}

void ReadGames(const TiXmlElement& section, ContentTable& games) {
  ForEachListElement(section, [&](const TiXmlElement& element) {
    int32_t id = 0;
    if (!Required(element, "id", &id) || games.count(id) != 0) return;
    auto game = std::make_unique<GameRecord>();
    game->id = id;
    game->keyword = Text(element, "keyword");
    game->name = Text(element, "name");
    game->url = Text(element, "url");
    game->comroom = Text(element, "comroom");
    game->config = Text(element, "config");
    game->md5 = Text(element, "md5");
    game->nodeName = Text(element, "nodename");
    games.emplace(id, std::move(game));
  });
}

void ReadGameRooms(const TiXmlElement& section, ContentTable& rooms) {
  ForEachListElement(section, [&](const TiXmlElement& element) {
    auto room = std::make_unique<RoomRecord>();
    if (!Required(element, "id", &room->id) || rooms.count(room->id) != 0) return;
    if (!Required(element, "port", &room->port) ||
        !Required(element, "maxplayers", &room->maxPlayers) ||
        !Required(element, "tablecnt", &room->tableCount) ||
        !Required(element, "tablechaircnt", &room->tableChairCount) ||
        !Required(element, "tablestyle", &room->tableStyle) ||
        !Required(element, "playtype", &room->playType)) {
      return;
    }
    room->playTypeCopy = room->playType;
    room->serverId = Optional(element, "svrid", 0);
    room->name = Text(element, "name");
    room->ip = Text(element, "ip");
    room->roomModeRule = Text(element, "roommoderule");
    room->nodeName = Text(element, "nodename");
    const int32_t id = room->id;
    rooms.emplace(id, std::move(room));
  });
}

void ReadGameTrees(const TiXmlElement& section, GameListManager& manager) {
  for (const TiXmlElement* element = section.FirstChildElement(); element != nullptr;
       element = element->NextSiblingElement()) {
    auto tree = std::make_unique<GameTreeRecord>(&manager);
    if (!Required(*element, "id", &tree->id) ||
        !Required(*element, "nodetypeid", &tree->rootKind)) {
      continue;
    }
    tree->name = Text(*element, "nodename");
    tree->contentId = Optional(*element, "contentid", 0);
    tree->areaId = 1;
    tree->root = MakeRoot(tree.get(), manager).release();
    // All category trees share the empty key: a later one is dropped here
    // before its nodes are read.
    GameTreeRecord* stored = manager.AddTree(std::move(tree));
    if (stored != nullptr) ReadNodes(*element, *stored->root, manager, 1);
  }
}

int ReadSubTree(const TiXmlElement& documentRoot, int subTreeId, GameListManager& manager) {
  for (const TiXmlElement* element = documentRoot.FirstChildElement("SubTree"); element != nullptr;
       element = element->NextSiblingElement()) {
    const char* id = element->Attribute("id");
    if (id == nullptr || Decimal(id) != subTreeId) continue;
    auto tree = std::make_unique<GameTreeRecord>(&manager);
    tree->name = "子树";
    tree->id = subTreeId;
    tree->root = MakeRoot(tree.get(), manager).release();
    GameTreeRecord* stored = manager.AddSubTree(std::move(tree));
    if (stored == nullptr) return 0;
    ReadNodes(*element, *stored->root, manager, 1);
    return 1;
  }
  return 0;
}
