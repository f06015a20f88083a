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

// The attributes of one element that a reader wants, found in a single
// pass over the element's attributes (TinyXML refuses an element that
// names an attribute twice). Looking each one up by name walked the list
// again for every name, with a library call per comparison, and was the
// larger part of reading a large list.
template <size_t N>
class Attributes {
 public:
  Attributes(const TiXmlElement& element, const char* const (&names)[N]) {
    for (const TiXmlAttribute* attribute = element.FirstAttribute(); attribute != nullptr;
         attribute = attribute->Next()) {
      const char* name = attribute->Name();
      for (size_t i = 0; i < N; ++i) {
        if (SameName(name, names[i])) {
          values_[i] = attribute->Value();
          break;
        }
      }
    }
  }

  // A required numeric attribute; false when it is missing.
  bool Required(size_t field, int32_t* value) const {
    if (values_[field] == nullptr) return false;
    *value = Decimal(values_[field]);
    return true;
  }

  int32_t Optional(size_t field, int32_t absent) const {
    return values_[field] != nullptr ? Decimal(values_[field]) : absent;
  }

  // A text attribute; empty when missing.
  RefString Text(size_t field) const { return RefString(values_[field]); }

 private:
  static bool SameName(const char* a, const char* b) {
    while (*a == *b && *a != '\0') ++a, ++b;
    return *a == *b;
  }

  const char* values_[N] = {};
};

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
  enum { ID, KIND, CONTENT_ID, EXPAND, URL, NODE_NAME, HAS_SUB_TREE, FIELDS };
  static constexpr const char* NAMES[FIELDS] = {
      "id", "nodetypeid", "contentid", "expand", "url", "nodename", "havesubtree"};
  ForEachListElement(element, [&](const TiXmlElement& nodeElement) {
    const Attributes<FIELDS> attributes(nodeElement, NAMES);
    int32_t id = 0;
    int32_t kind = 0;
    if (!attributes.Required(ID, &id) || !attributes.Required(KIND, &kind)) return;
    auto node = std::make_unique<GameNode>(parent.owner, &parent);
    node->id = id;
    node->kind = kind;
    node->contentId = attributes.Optional(CONTENT_ID, node->contentId);
    node->expand = attributes.Optional(EXPAND, node->expand);
    node->url = attributes.Text(URL);
    node->nodeName = attributes.Text(NODE_NAME);
    node->hasSubTree = attributes.Optional(HAS_SUB_TREE, node->hasSubTree);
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
  enum { ID, TYPE, URL, CONFIG, FIELDS };
  static constexpr const char* NAMES[FIELDS] = {"id", "type", "url", "config"};
  ForEachListElement(section, [&](const TiXmlElement& element) {
    const Attributes<FIELDS> attributes(element, NAMES);
    WebUrlRecord record;
    if (!attributes.Required(ID, &record.id) || !attributes.Required(TYPE, &record.type)) return;
    record.url = attributes.Text(URL);
    record.config = attributes.Text(CONFIG);
    table[record.type] = record;
  });
}

void ReadDownloadCenters(const TiXmlElement& section, std::vector<DownloadCenterRecord>& centers) {
  enum { ID, NET_TYPE, KEYWORD, DIR, FIELDS };
  static constexpr const char* NAMES[FIELDS] = {"id", "nettype", "keyword", "dir"};
  ForEachListElement(section, [&](const TiXmlElement& element) {
    const Attributes<FIELDS> attributes(element, NAMES);
    DownloadCenterRecord record;
    if (!attributes.Required(ID, &record.id) || !attributes.Required(NET_TYPE, &record.nettype)) {
      return;
    }
    record.keyword = attributes.Text(KEYWORD);
    record.dir = attributes.Text(DIR);
    centers.push_back(record);
  });
}

void ReadOnlineCenters(const TiXmlElement& section, std::vector<OnlineCenterRecord>& centers) {
  enum { ID, NET_TYPE, URL, FIELDS };
  static constexpr const char* NAMES[FIELDS] = {"id", "nettype", "url"};
  ForEachListElement(section, [&](const TiXmlElement& element) {
    const Attributes<FIELDS> attributes(element, NAMES);
    OnlineCenterRecord record;
    if (!attributes.Required(ID, &record.id) || !attributes.Required(NET_TYPE, &record.nettype)) {
      return;
    }
    record.url = attributes.Text(URL);
    centers.push_back(record);
  });
}

void ReadGames(const TiXmlElement& section, ContentTable& games) {
  enum { ID, KEYWORD, NAME, URL, COMROOM, CONFIG, MD5, NODE_NAME, FIELDS };
  static constexpr const char* NAMES[FIELDS] = {"id",     "keyword", "name", "url",
                                                "comroom", "config", "md5",  "nodename"};
  ForEachListElement(section, [&](const TiXmlElement& element) {
    const Attributes<FIELDS> attributes(element, NAMES);
    int32_t id = 0;
    if (!attributes.Required(ID, &id)) return;
    const auto place = games.lower_bound(id);
    if (place != games.end() && place->first == id) return;
    auto game = std::make_unique<GameRecord>();
    game->id = id;
    game->keyword = attributes.Text(KEYWORD);
    game->name = attributes.Text(NAME);
    game->url = attributes.Text(URL);
    game->comroom = attributes.Text(COMROOM);
    game->config = attributes.Text(CONFIG);
    game->md5 = attributes.Text(MD5);
    game->nodeName = attributes.Text(NODE_NAME);
    games.emplace_hint(place, id, std::move(game));
  });
}

void ReadGameRooms(const TiXmlElement& section, ContentTable& rooms) {
  enum {
    ID,
    PORT,
    MAX_PLAYERS,
    TABLE_COUNT,
    TABLE_CHAIR_COUNT,
    TABLE_STYLE,
    PLAY_TYPE,
    SERVER_ID,
    NAME,
    IP,
    ROOM_MODE_RULE,
    NODE_NAME,
    FIELDS
  };
  static constexpr const char* NAMES[FIELDS] = {
      "id",         "port",     "maxplayers", "tablecnt", "tablechaircnt", "tablestyle",
      "playtype",   "svrid",    "name",       "ip",       "roommoderule",  "nodename"};
  ForEachListElement(section, [&](const TiXmlElement& element) {
    const Attributes<FIELDS> attributes(element, NAMES);
    int32_t id = 0;
    if (!attributes.Required(ID, &id)) return;
    const auto place = rooms.lower_bound(id);
    if (place != rooms.end() && place->first == id) return;
    auto room = std::make_unique<RoomRecord>();
    room->id = id;
    if (!attributes.Required(PORT, &room->port) ||
        !attributes.Required(MAX_PLAYERS, &room->maxPlayers) ||
        !attributes.Required(TABLE_COUNT, &room->tableCount) ||
        !attributes.Required(TABLE_CHAIR_COUNT, &room->tableChairCount) ||
        !attributes.Required(TABLE_STYLE, &room->tableStyle) ||
        !attributes.Required(PLAY_TYPE, &room->playType)) {
      return;
    }
    room->playTypeCopy = room->playType;
    room->serverId = attributes.Optional(SERVER_ID, 0);
    room->name = attributes.Text(NAME);
    room->ip = attributes.Text(IP);
    room->roomModeRule = attributes.Text(ROOM_MODE_RULE);
    room->nodeName = attributes.Text(NODE_NAME);
    rooms.emplace_hint(place, id, std::move(room));
  });
}

void ReadGameTrees(const TiXmlElement& section, GameListManager& manager) {
  enum { ID, KIND, NODE_NAME, CONTENT_ID, FIELDS };
  static constexpr const char* NAMES[FIELDS] = {"id", "nodetypeid", "nodename", "contentid"};
  for (const TiXmlElement* element = section.FirstChildElement(); element != nullptr;
       element = element->NextSiblingElement()) {
    const Attributes<FIELDS> attributes(*element, NAMES);
    auto tree = std::make_unique<GameTreeRecord>(&manager);
    if (!attributes.Required(ID, &tree->id) || !attributes.Required(KIND, &tree->rootKind)) {
      continue;
    }
    tree->name = attributes.Text(NODE_NAME);
    tree->contentId = attributes.Optional(CONTENT_ID, 0);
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
    // Stored only when whole: running out of memory half-way leaves no
    // half-built sub-tree behind.
    ReadNodes(*element, *tree->root, manager, 1);
    return manager.AddSubTree(std::move(tree)) != nullptr ? 1 : 0;
  }
  return 0;
}
