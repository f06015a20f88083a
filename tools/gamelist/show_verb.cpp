// show: what the data manager holds after loading a packed file, as an
// outline of the trees for people or as JSON for programs.
#include <tinyxml.h>

#include <string>

#include "console.h"
#include "files.h"
#include "gamelist/game_list_manager.h"
#include "json_writer.h"
#include "list_reading.h"
#include "packed_input.h"
#include "text_encoding.h"
#include "verbs.h"

namespace {

// Returns null for a kind outside the six it names, so the outline can print the raw number
// instead, for example "kind=9".
const char* KindName(int kind) {
  switch (kind) {
    case NODE_ROOT: return "root";
    case NODE_BRANCH: return "branch";
    case NODE_GAME: return "game";
    case NODE_WEB: return "web";
    case NODE_ZONE: return "zone";
    case NODE_ROOM: return "room";
    default: return nullptr;
  }
}

// "  星辰斗地主  [game id=111 online=0]", then the children one level deeper.
void OutlineNode(const GameNode& node, int depth, std::string* out) {
  // Two spaces per level: a root's children come in at depth 1 with two spaces, and their children
  // with four.
  out->append(2 * depth, ' ');
  *out += GbkToUtf8(node.Label());
  *out += "  [";
  const char* kind = KindName(node.kind);
  *out += kind != nullptr ? kind : "kind=" + std::to_string(node.kind);
  *out += " id=" + std::to_string(node.id) + " online=" + std::to_string(node.onlineCount);
  // The marker is written only when the node says it has a subtree. Its contents appear
  // separately, under Outline's "subtree" headers.
  if (node.hasSubTree) *out += " subtree";
  *out += "]\n";
  // Depth first, with children in the order the node stores them. Each child's whole branch is
  // printed before its next sibling.
  for (const GameNode* child : node.children) OutlineNode(*child, depth + 1, out);
}

// The header line carries the tree's own name and id. The root node itself is not printed, so its
// children start at depth 1.
void OutlineTree(const GameTreeRecord& tree, const char* what, std::string* out) {
  *out += GbkToUtf8(tree.name.c_str()) + "  [" + what + " id=" + std::to_string(tree.id) + "]\n";
  for (const GameNode* child : tree.root->children) OutlineNode(*child, 1, out);
}

// All trees come first, then all subtrees, each group in the order the manager's containers
// iterate.
std::string Outline(const GameListManager& manager) {
  std::string out;
  for (const auto& entry : manager.Trees()) OutlineTree(*entry.second, "tree", &out);
  for (const auto& entry : manager.SubTrees()) OutlineTree(*entry.second, "subtree", &out);
  return out;
}

// Gives one JSON object per node, with the same nesting as the outline. Strings go through
// GbkString and numbers through Integer. The children array holds the node's children recursively,
// so the root passed in by JsonTrees carries the whole tree.
void JsonNode(const GameNode& node, JsonWriter& json) {
  json.BeginObject();
  json.Key("id");
  json.Integer(node.id);
  json.Key("kind");
  json.Integer(node.kind);
  json.Key("contentid");
  json.Integer(node.contentId);
  json.Key("expand");
  json.Integer(node.expand);
  json.Key("url");
  json.GbkString(node.url.c_str());
  json.Key("nodename");
  json.GbkString(node.nodeName.c_str());
  json.Key("havesubtree");
  json.Integer(node.hasSubTree);
  json.Key("label");
  json.GbkString(node.Label());
  json.Key("content");
  // A node without content writes null instead of a content id, so the key is present in every
  // node object.
  if (node.content != nullptr) {
    json.Integer(node.content->id);
  } else {
    json.Null();
  }
  json.Key("children");
  json.BeginArray();
  for (const GameNode* child : node.children) JsonNode(*child, json);
  json.EndArray();
  json.EndObject();
}

void JsonText(JsonWriter& json, const char* key, const RefString& value) {
  json.Key(key);
  json.GbkString(value.c_str());
}

void JsonInteger(JsonWriter& json, const char* key, int64_t value) {
  json.Key(key);
  json.Integer(value);
}

// Each entry of Games() is read as a GameRecord. Every field is written, including empty strings,
// so each game object has the same keys.
void JsonGames(const GameListManager& manager, JsonWriter& json) {
  json.BeginArray();
  for (const auto& entry : manager.Games()) {
    const auto& game = static_cast<const GameRecord&>(*entry.second);
    json.BeginObject();
    JsonInteger(json, "id", game.id);
    JsonText(json, "keyword", game.keyword);
    JsonText(json, "name", game.name);
    JsonText(json, "url", game.url);
    JsonText(json, "comroom", game.comroom);
    JsonText(json, "config", game.config);
    JsonText(json, "md5", game.md5);
    JsonText(json, "nodename", game.nodeName);
    json.EndObject();
  }
  json.EndArray();
}

void JsonRooms(const GameListManager& manager, JsonWriter& json) {
  json.BeginArray();
  for (const auto& entry : manager.Rooms()) {
    const auto& room = static_cast<const RoomRecord&>(*entry.second);
    json.BeginObject();
    JsonInteger(json, "id", room.id);
    JsonText(json, "name", room.name);
    JsonText(json, "ip", room.ip);
    JsonInteger(json, "port", room.port);
    JsonInteger(json, "maxplayers", room.maxPlayers);
    JsonInteger(json, "tablecnt", room.tableCount);
    JsonInteger(json, "tablechaircnt", room.tableChairCount);
    JsonInteger(json, "tablestyle", room.tableStyle);
    JsonInteger(json, "playtype", room.playType);
    JsonInteger(json, "svrid", room.serverId);
    JsonText(json, "roommoderule", room.roomModeRule);
    JsonText(json, "nodename", room.nodeName);
    json.EndObject();
  }
  json.EndArray();
}

// Here the map value is the record itself, not a pointer as with games and rooms.
void JsonWebUrls(const GameListManager& manager, JsonWriter& json) {
  json.BeginArray();
  for (const auto& entry : manager.WebUrls()) {
    const WebUrlRecord& record = entry.second;
    json.BeginObject();
    JsonInteger(json, "type", record.type);
    JsonInteger(json, "id", record.id);
    JsonText(json, "url", record.url);
    JsonText(json, "config", record.config);
    json.EndObject();
  }
  json.EndArray();
}

// Unlike JsonGames, this writes its own two keys, so it must be called while the top-level object
// is open.
void JsonCenters(const GameListManager& manager, JsonWriter& json) {
  json.Key("downloadcenters");
  json.BeginArray();
  for (const DownloadCenterRecord& center : manager.GetDownloadCenters()) {
    json.BeginObject();
    JsonInteger(json, "id", center.id);
    JsonText(json, "keyword", center.keyword);
    JsonInteger(json, "nettype", center.nettype);
    JsonText(json, "dir", center.dir);
    json.EndObject();
  }
  json.EndArray();
  json.Key("onlinecenters");
  json.BeginArray();
  for (const OnlineCenterRecord& center : manager.GetOnlineCenters()) {
    json.BeginObject();
    JsonInteger(json, "id", center.id);
    JsonInteger(json, "nettype", center.nettype);
    JsonText(json, "url", center.url);
    json.EndObject();
  }
  json.EndArray();
}

// Writes the "trees" and "subtrees" keys itself. A subtree object has only its id and root,
// because the other tree fields are written only for trees.
void JsonTrees(const GameListManager& manager, JsonWriter& json) {
  json.Key("trees");
  json.BeginArray();
  for (const auto& entry : manager.Trees()) {
    const GameTreeRecord& tree = *entry.second;
    json.BeginObject();
    JsonText(json, "name", tree.name);
    JsonText(json, "key", tree.key);
    JsonInteger(json, "id", tree.id);
    JsonInteger(json, "areaid", tree.areaId);
    JsonInteger(json, "rootkind", tree.rootKind);
    JsonInteger(json, "contentid", tree.contentId);
    json.Key("root");
    JsonNode(*tree.root, json);
    json.EndObject();
  }
  json.EndArray();
  json.Key("subtrees");
  json.BeginArray();
  for (const auto& entry : manager.SubTrees()) {
    json.BeginObject();
    JsonInteger(json, "id", entry.second->id);
    json.Key("root");
    JsonNode(*entry.second->root, json);
    json.EndObject();
  }
  json.EndArray();
}

// Top-level key order: games, rooms, weburls, downloadcenters, onlinecenters, trees, subtrees. The
// trailing newline ends the printed text.
std::string Json(const GameListManager& manager) {
  JsonWriter json;
  json.BeginObject();
  json.Key("games");
  JsonGames(manager, json);
  json.Key("rooms");
  JsonRooms(manager, json);
  json.Key("weburls");
  JsonWebUrls(manager, json);
  JsonCenters(manager, json);
  JsonTrees(manager, json);
  json.EndObject();
  return json.Text() + "\n";
}

}  // namespace

// The same path is read twice: once as a document for the subtrees, and once by the manager's own
// load.
int RunShow(const Arguments& arguments) {
  const std::string& in = arguments.positionals[0];
  TiXmlDocument document;
  std::string error;
  // A file that cannot be read or parsed ends the verb here with the reader's message, before the
  // manager is touched.
  if (!ReadPackedDocument(in, &document, &error)) return Fail(error);
  GameListManager manager;
  // The text was read and parsed above, so the panel's load can only fail
  // for want of memory (it returns 0 rather than throw).
  if (!manager.LoadGameList(in.c_str(), 0)) return Fail(FileLabel(in) + "not enough memory to load the list");
  // Runs after the load, on the document parsed first, so the manager holds both its trees and the
  // subtrees before anything is printed.
  BuildAllSubTrees(document, manager);
  // --json picks the machine form; otherwise the indented outline is written.
  WriteText(arguments.Has("--json") ? Json(manager) : Outline(manager));
  return EXIT_CLEAN;
}
