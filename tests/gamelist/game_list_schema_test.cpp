/*
 * These tests cover how the game-list sections are read into a GameListManager. In the main table,
 * each case loads its sections into a fresh manager through LoadSections, and a probe renders one
 * tree, node, record, URL or centre list as a '|'- or ':'-separated string, which is compared with
 * the expected text. Further tests read the WebURL table directly, parse documents without
 * sections or parse twice, check the bound on node depth, and build sub-trees with BuildSubTree.
 */
#include "gamelist/game_list_schema.h"

#include <gtest/gtest.h>

#include <string>

#include "test_documents.h"

namespace {

// What a case looks at after its sections were parsed; `arg` is an id or
// a type.
using Probe = std::string (*)(GameListManager& manager, int arg);

// A depth-first search that returns the first node with `id` in preorder. The root is skipped,
// because only it has a null parent.
GameNode* FindNode(GameNode* node, int id) {
  if (node->id == id && node->parent != nullptr) return node;
  for (GameNode* child : node->children) {
    if (GameNode* found = FindNode(child, id)) return found;
  }
  return nullptr;
}

// In the expected strings, each child appears as label#id, with @kind:contentid when a record was
// linked, children in parentheses and siblings separated by commas.
std::string MainTree(GameListManager& manager, int) {
  GameTreeRecord* tree = manager.FindTreeByArea(1);
  return tree != nullptr ? DumpChildren(*tree->root) : "no tree";
}

// "owned" needs both links: the root's owner is this tree and the tree's manager is this manager.
std::string Tree(GameListManager& manager, int id) {
  GameTreeRecord* tree = manager.FindTreeById(id);
  if (tree == nullptr) return "no tree";
  const GameNode& root = *tree->root;
  return std::string(tree->name.c_str()) + "|" + tree->key.c_str() + "|" +
         std::to_string(tree->id) + "|" + std::to_string(tree->flag) + "|" +
         std::to_string(tree->areaId) + "|" + std::to_string(tree->rootKind) + "|" +
         std::to_string(tree->contentId) + "|root " + std::to_string(root.kind) +
         (root.parent == nullptr ? " orphan " : " child ") +
         (root.owner == tree && tree->manager == &manager ? "owned" : "stray");
}

// Every field that a node element sets, in element order, then the fields
// that keep their construction values.
std::string Node(GameListManager& manager, int id) {
  // Searches only the main tree of area 1.
  GameTreeRecord* tree = manager.FindTreeByArea(1);
  GameNode* node = tree != nullptr ? FindNode(tree->root, id) : nullptr;
  if (node == nullptr) return "no node";
  return std::to_string(node->id) + "|" + std::to_string(node->kind) + "|" +
         std::to_string(node->contentId) + "|" + std::to_string(node->expand) + "|" +
         node->url.c_str() + "|" + node->nodeName.c_str() + "|" + std::to_string(node->hasSubTree) +
         "|" + (node->content != nullptr ? "content" : "none") + "|" +
         std::to_string(node->areaId) + "|" + std::to_string(node->showCount) + "|" +
         (node->owner == tree ? "owned" : "stray");
}

std::string Game(GameListManager& manager, int id) {
  // The cast relies on FindContent returning a game record for NODE_GAME. The last two fields are
  // the record's size and kind as stored.
  auto* game = static_cast<GameRecord*>(manager.FindContent(NODE_GAME, id));
  if (game == nullptr) return "no game";
  return std::to_string(game->id) + "|" + game->keyword.c_str() + "|" + game->name.c_str() + "|" +
         game->url.c_str() + "|" + game->comroom.c_str() + "|" + game->config.c_str() + "|" +
         game->md5.c_str() + "|" + game->nodeName.c_str() + "|" + std::to_string(game->recordSize) +
         "|" + std::to_string(game->recordKind);
}

std::string Room(GameListManager& manager, int id) {
  auto* room = static_cast<RoomRecord*>(manager.FindContent(NODE_ROOM, id));
  if (room == nullptr) return "no room";
  return std::to_string(room->id) + "|" + room->name.c_str() + "|" + room->ip.c_str() + "|" +
         std::to_string(room->port) + "|" + std::to_string(room->maxPlayers) + "|" +
         std::to_string(room->tableCount) + "|" + std::to_string(room->tableChairCount) + "|" +
         std::to_string(room->tableStyle) + "|" + std::to_string(room->playType) + "|" +
         std::to_string(room->playTypeCopy) + "|" + std::to_string(room->serverId) + "|" +
         room->roomModeRule.c_str() + "|" + room->nodeName.c_str() + "|" + room->keyword.c_str() +
         "|" + std::to_string(room->reserved) + "|" + room->reservedText.c_str() + "|" +
         std::to_string(room->recordSize) + "|" + std::to_string(room->recordKind);
}

std::string WebUrl(GameListManager& manager, int type) { return manager.GetWebUrl(type); }

// Each centre ends with ';', so an empty list gives "" and order and duplicates stay visible.
std::string DownloadCenters(GameListManager& manager, int) {
  std::string text;
  for (const DownloadCenterRecord& center : manager.GetDownloadCenters()) {
    text += std::to_string(center.id) + ":" + std::to_string(center.nettype) + ":" +
            center.keyword.c_str() + ":" + center.dir.c_str() + ";";
  }
  return text;
}

std::string OnlineCenters(GameListManager& manager, int) {
  std::string text;
  for (const OnlineCenterRecord& center : manager.GetOnlineCenters()) {
    text += std::to_string(center.id) + ":" + std::to_string(center.nettype) + ":" +
            center.url.c_str() + ";";
  }
  return text;
}

// A room with every required number set to 1 to 6, from port to playtype.
const char kRoom200[] =
    "<GameRooms><r id='200' name='新手房' port='1' maxplayers='2' tablecnt='3' tablechaircnt='4'"
    " tablestyle='5' playtype='6'/></GameRooms>";

struct SchemaCase {
  const char* name;
  std::string sections;
  Probe probe;
  int arg;
  const char* expected;
};

// The sections of a document whose main tree holds `nodes`.
std::string MainTreeXml(const std::string& nodes, const std::string& before = "") {
  // `before` goes ahead of GameTrees so records such as kGame100 are parsed first; one case
  // instead appends the records after, to show the order does not matter.
  return before + "<GameTrees><t id='1' nodetypeid='1'>" + nodes + "</t></GameTrees>";
}

const char kGame100[] = "<Games><g id='100' name='斗地主'/></Games>";

// A room with only the required numbers: 1 to 6 from port to playtype.
std::string RoomXml(const char* attributes) {
  return std::string("<r ") + attributes +
         " port='1' maxplayers='2' tablecnt='3' tablechaircnt='4' tablestyle='5' playtype='6'/>";
}

// The rules shown below: a node's label comes first from nodename, then from its record's name,
// then from a fixed fallback label. Only a record of the node's own kind is linked. Numbers read
// like atoi and saturate at the int bounds. In record and node lists a comment or text ends the
// list, while between tree elements a comment is skipped. Only the first tree element is reached.
// An element missing a required number is skipped together with its descendants. For records the
// first of an id stays, and for web URLs the last of a type wins.
const SchemaCase kSchemaCases[] = {
    // Labels.
    {"no node name, no record", MainTreeXml("<n id='1' nodetypeid='3'/>"), MainTree, 0,
     "普通树结点#1"},
    {"node name", MainTreeXml("<n id='1' nodetypeid='3' nodename='休闲游戏'/>"), MainTree, 0,
     "休闲游戏#1"},
    {"record name", MainTreeXml("<n id='1' nodetypeid='4' contentid='100'/>", kGame100), MainTree,
     0, "斗地主#1@4:100"},
    {"node name before record name",
     MainTreeXml("<n id='1' nodetypeid='4' contentid='100' nodename='欢乐斗地主'/>", kGame100),
     MainTree, 0, "欢乐斗地主#1@4:100"},
    {"record without name",
     MainTreeXml("<n id='1' nodetypeid='4' contentid='100'/>", "<Games><g id='100'/></Games>"),
     MainTree, 0, "#1@4:100"},
    {"room record", MainTreeXml("<n id='1' nodetypeid='7' contentid='200'/>", kRoom200), MainTree,
     0, "新手房#1@7:200"},
    // Content lookup.
    {"game id not in Games",
     MainTreeXml("<n id='1' nodetypeid='4' contentid='999' nodename='G'/>"
                 "<n id='2' nodetypeid='4' contentid='999'/>",
                 kGame100),
     MainTree, 0, "G#1,普通树结点#2"},
    {"branch keeps its content id",
     MainTreeXml("<n id='1' nodetypeid='3' contentid='100'/>", kGame100), Node, 1,
     "1|3|100|0|||0|none|-1|1|owned"},
    {"a game node does not find a room",
     MainTreeXml("<n id='1' nodetypeid='4' contentid='200'/>", kRoom200), MainTree, 0,
     "普通树结点#1"},
    {"GameTrees before Games", MainTreeXml("<n id='1' nodetypeid='4' contentid='100'/>") + kGame100,
     MainTree, 0, "斗地主#1@4:100"},
    // Node and tree fields.
    {"every node attribute",
     MainTreeXml("<n id='5' nodetypeid='5' contentid='9' expand='1' url='http://x/?a=1'"
                 " nodename='官网' havesubtree='1'/>"),
     Node, 5, "5|5|9|1|http://x/?a=1|官网|1|none|-1|1|owned"},
    {"node attributes in any order, names matched whole",
     MainTreeXml("<n nodename='官网' idx='7' havesubtree='1' node='x' nodetypeid='5' ID='9'"
                 " id='5' urls='no'/>"),
     Node, 5, "5|5|0|0||官网|1|none|-1|1|owned"},
    {"absent optional node attributes", MainTreeXml("<n id='5' nodetypeid='6'/>"), Node, 5,
     "5|6|0|0|||0|none|-1|1|owned"},
    {"numbers read like atoi",
     MainTreeXml("<n id=' 42abc' nodetypeid='+3' expand='x' contentid='-7'/>"), Node, 42,
     "42|3|-7|0|||0|none|-1|1|owned"},
    {"numbers beyond 32 bits saturate",
     MainTreeXml("<n id='99999999999' nodetypeid='3' contentid='-99999999999'"
                 " expand='\t\n 2147483647'/>"),
     Node, 2147483647, "2147483647|3|-2147483648|2147483647|||0|none|-1|1|owned"},
    {"tree element",
     "<GameTrees contentid='77'><t id='3' nodetypeid='1' nodename='游戏大厅' contentid='8'/>"
     "</GameTrees>",
     Tree, 3, "游戏大厅||3|1|1|1|8|root 1 orphan owned"},
    {"tree element without optional attributes",
     "<GameTrees><t id='3' nodetypeid='2'/></GameTrees>", Tree, 3,
     "||3|1|1|2|0|root 1 orphan owned"},
    {"nested nodes, element names are free",
     MainTreeXml("<a id='1' nodetypeid='3'><b id='2' nodetypeid='4'><c id='3' nodetypeid='6'/></b>"
                 "</a><d id='4' nodetypeid='3'/>"),
     MainTree, 0, "普通树结点#1(普通树结点#2(普通树结点#3)),普通树结点#4"},
    // Records.
    {"every game attribute",
     "<Games><g id='100' keyword='ddz' name='斗地主' url='u' comroom='WebComRoom' config='c'"
     " md5='m' nodename='n'/></Games>",
     Game, 100, "100|ddz|斗地主|u|WebComRoom|c|m|n|64|4"},
    {"every room attribute",
     "<GameRooms><r id='200' name='新手房' ip='10.0.0.1' port='8000' maxplayers='300'"
     " tablecnt='50' tablechaircnt='4' tablestyle='2' playtype='3' svrid='12'"
     " roommoderule='rule' nodename='n' keyword='ignored'/></GameRooms>",
     Room, 200, "200|新手房|10.0.0.1|8000|300|50|4|2|3|3|12|rule|n||0||76|7"},
    {"record attributes in any order, names matched whole",
     "<Games><g names='no' md5='m' name='A' ids='3' keywords='no' id='100' key='no'/></Games>",
     Game, 100, "100||A||||m||64|4"},
    {"room without svrid", kRoom200, Room, 200, "200|新手房||1|2|3|4|5|6|6|0||||0||76|7"},
    {"first game with an id stays",
     "<Games><g id='1' name='A'/><g id='1' name='B' keyword='k'/></Games>", Game, 1,
     "1||A||||||64|4"},
    {"first room with an id stays",
     "<GameRooms>" + RoomXml("id='200' name='A'") + RoomXml("id='200' name='B' svrid='9'") +
         "</GameRooms>",
     Room, 200, "200|A||1|2|3|4|5|6|6|0||||0||76|7"},
    {"a comment ends the game list",
     "<Games><g id='1' name='A'/><!-- gap --><g id='2' name='B'/></Games>", Game, 2, "no game"},
    {"records before the comment stay",
     "<Games><g id='1' name='A'/><!-- gap --><g id='2' name='B'/></Games>", Game, 1,
     "1||A||||||64|4"},
    {"text ends the game list", "<Games>text<g id='1' name='A'/></Games>", Game, 1, "no game"},
    {"only the first Games section", "<Games><g id='1'/></Games><Games><g id='2'/></Games>", Game,
     2, "no game"},
    {"record element names are free", "<Games><anything id='3' name='C'/></Games>", Game, 3,
     "3||C||||||64|4"},
    // Trees.
    {"a comment between tree elements is skipped",
     "<GameTrees><!-- first --><t id='1' nodetypeid='1'><n id='1' nodetypeid='3'/></t>"
     "</GameTrees>",
     MainTree, 0, "普通树结点#1"},
    {"the second tree element is not reachable",
     "<GameTrees><t id='1' nodetypeid='1'/><t id='2' nodetypeid='1'/></GameTrees>", Tree, 2,
     "no tree"},
    {"the first tree element is the main tree",
     "<GameTrees><t id='1' nodetypeid='1' nodename='A'/><t id='2' nodetypeid='1' nodename='B'/>"
     "</GameTrees>",
     Tree, 1, "A||1|1|1|1|0|root 1 orphan owned"},
    {"a comment ends a node list",
     MainTreeXml("<n id='1' nodetypeid='3'/><!-- c --><n id='2' nodetypeid='3'/>"), MainTree, 0,
     "普通树结点#1"},
    {"text in a node element ends its list",
     MainTreeXml("<n id='1' nodetypeid='3'>text<n id='2' nodetypeid='3'/></n>"), MainTree, 0,
     "普通树结点#1"},
    // Required numeric attributes: the element is skipped with what is
    // below it; its siblings are read.
    {"node without id",
     MainTreeXml("<n nodetypeid='3'><n id='9' nodetypeid='4'/></n><n id='2' nodetypeid='3'/>"),
     MainTree, 0, "普通树结点#2"},
    {"node without nodetypeid", MainTreeXml("<n id='1'/><n id='2' nodetypeid='3'/>"), MainTree, 0,
     "普通树结点#2"},
    {"tree element without id",
     "<GameTrees><t nodetypeid='1' nodename='A'/><t id='2' nodetypeid='1' nodename='B'/>"
     "</GameTrees>",
     Tree, 2, "B||2|1|1|1|0|root 1 orphan owned"},
    {"tree element without nodetypeid",
     "<GameTrees><t id='1' nodename='A'/><t id='2' nodetypeid='1'/></GameTrees>", Tree, 1,
     "no tree"},
    {"game without id", "<Games><g name='A'/><g id='0' name='B'/></Games>", Game, 0,
     "0||B||||||64|4"},
    {"room without a required number",
     "<GameRooms><r id='200' port='1' maxplayers='2' tablecnt='3' tablechaircnt='4'"
     " tablestyle='5'/></GameRooms>",
     Room, 200, "no room"},
    {"room after a skipped one",
     "<GameRooms><r id='200' port='1' maxplayers='2' tablecnt='3' tablechaircnt='4'"
     " tablestyle='5'/>" +
         RoomXml("id='200'") + "</GameRooms>",
     Room, 200, "200|||1|2|3|4|5|6|6|0||||0||76|7"},
    {"web URL without type", "<WebURL><u id='1' url='a'/><u id='2' type='1' url='b'/></WebURL>",
     WebUrl, 1, "b"},
    {"download centre without nettype",
     "<DownloadCenters><c id='1' dir='a'/><c id='2' nettype='1' dir='b'/></DownloadCenters>",
     DownloadCenters, 0, "2:1::b;"},
    {"online centre without id",
     "<OnlineCenters><c nettype='1' url='a'/><c id='2' nettype='1' url='b'/></OnlineCenters>",
     OnlineCenters, 0, "2:1:b;"},
    // Web URLs and centres.
    {"web URL by type", "<WebURL><u id='1' type='7' url='http://a'/></WebURL>", WebUrl, 7,
     "http://a"},
    {"last web URL of a type wins",
     "<WebURL><u id='1' type='7' url='http://a'/><u id='2' type='7' url='http://b'/></WebURL>",
     WebUrl, 7, "http://b"},
    {"web URL type never loaded", "<WebURL><u id='1' type='7' url='http://a'/></WebURL>", WebUrl, 8,
     ""},
    {"download centres in order, duplicates kept",
     "<DownloadCenters><c id='1' nettype='2' keyword='电信' dir='http://d1'/>"
     "<c id='1' nettype='2' keyword='电信' dir='http://d1'/><c id='3' nettype='0'/>"
     "</DownloadCenters>",
     DownloadCenters, 0, "1:2:电信:http://d1;1:2:电信:http://d1;3:0::;"},
    {"online centres in order",
     "<OnlineCenters><c id='1' nettype='2' url='http://o1'/><c id='2' nettype='1' url='http://o2'/>"
     "</OnlineCenters>",
     OnlineCenters, 0, "1:2:http://o1;2:1:http://o2;"},
};

// Each case gets a fresh manager, and EXPECT keeps one failing case from hiding the rest; the
// case's name labels the failure.
TEST(GameListSchemaTest, Sections) {
  for (const SchemaCase& c : kSchemaCases) {
    GameListManager manager;
    LoadSections(manager, c.sections);
    EXPECT_EQ(c.expected, c.probe(manager, c.arg)) << c.name;
  }
}

TEST(GameListSchemaTest, WebUrlRecords) {
  std::unique_ptr<TiXmlDocument> document = ParseXml(
      GameListXml("<WebURL><u id='1' type='7' url='a' config='first'/><u id='2' type='7' url='b'/>"
                  "<u id='3' type='9' url='c' config='third'/></WebURL>"));
  // Read straight from the WebURL element into a table keyed by type, so the fields the manager
  // does not expose can be checked.
  WebUrlTable table;
  ReadWebUrls(*document->RootElement()->FirstChildElement("WebURL"), table);
  // Types 7 and 9 give two entries; the second record of type 7 overwrote the first.
  ASSERT_EQ(2u, table.size());
  // The second record of type 7 replaced id, url and config, the config
  // with its own empty one.
  EXPECT_EQ(2, table[7].id);
  EXPECT_STREQ("b", table[7].url.c_str());
  EXPECT_STREQ("", table[7].config.c_str());
  EXPECT_EQ(3, table[9].id);
  EXPECT_STREQ("third", table[9].config.c_str());
}

TEST(GameListSchemaTest, ParseSectionsWithoutRootElement) {
  GameListManager manager;
  TiXmlDocument empty;
  // Both a null document and one without a root element give 0.
  EXPECT_EQ(0, manager.ParseSections(&empty));
  EXPECT_EQ(0, manager.ParseSections(nullptr));
  std::unique_ptr<TiXmlDocument> bare = ParseXml(GameListXml(""));
  // A bare game list with no sections still counts as parsed but builds no tree.
  EXPECT_EQ(1, manager.ParseSections(bare.get()));
  EXPECT_EQ(nullptr, manager.FindTreeByArea(1));
}

// Parsing a second document appends its download centres, keeps game 1 from the first while adding
// game 2, and leaves T1 as the main tree with T2 not findable by id.
TEST(GameListSchemaTest, ParsingAgainAddsUnderTheSameRules) {
  const std::string first =
      "<DownloadCenters><c id='1' nettype='1' dir='d'/></DownloadCenters>"
      "<Games><g id='1' name='A'/></Games>"
      "<GameTrees><t id='1' nodetypeid='1' nodename='T1'/></GameTrees>";
  const std::string second =
      "<DownloadCenters><c id='2' nettype='1' dir='e'/></DownloadCenters>"
      "<Games><g id='1' name='B'/><g id='2' name='C'/></Games>"
      "<GameTrees><t id='2' nodetypeid='1' nodename='T2'/></GameTrees>";
  GameListManager manager;
  LoadSections(manager, first);
  LoadSections(manager, second);
  EXPECT_EQ("1:1::d;2:1::e;", DownloadCenters(manager, 0));
  EXPECT_STREQ("A", manager.FindContent(NODE_GAME, 1)->name.c_str());
  EXPECT_STREQ("C", manager.FindContent(NODE_GAME, 2)->name.c_str());
  EXPECT_STREQ("T1", manager.FindTreeByArea(1)->name.c_str());
  EXPECT_EQ(nullptr, manager.FindTreeById(2));
}

// A chain of node elements nested deeper than the readers go, though not as
// deep as the parser refuses: the chain stops at MAX_NODE_DEPTH nodes below
// the root.
TEST(GameListSchemaTest, NodesBelowTheDepthBoundAreIgnored) {
  const int levels = 400;
  std::string nodes;
  // Each node's id equals its level, so the walk below can check that the nodes kept are the top
  // ones, in order.
  for (int level = 1; level <= levels; ++level) {
    nodes += "<n id='" + std::to_string(level) + "' nodetypeid='3'>";
  }
  for (int level = 1; level <= levels; ++level) nodes += "</n>";
  struct Wrapper {
    const char* open;
    const char* close;
  };
  const Wrapper wrappers[] = {
      {"<GameTrees><t id='1' nodetypeid='1'>", "</t></GameTrees>"},
      {"<SubTree id='4'>", "</SubTree>"},
  };
  for (const Wrapper& wrapper : wrappers) {
    std::unique_ptr<TiXmlDocument> document =
        ParseXml(GameListXml(wrapper.open + nodes + wrapper.close));
    ASSERT_FALSE(document->Error()) << document->ErrorDesc();
    GameListManager manager;
    ASSERT_EQ(1, manager.ParseSections(document.get()));
    // The result is not checked here. The first wrapper has no SubTree element, so its tree is
    // found as the main tree; the second has no GameTrees, so the lookup falls back to sub-tree 4.
    manager.BuildSubTree(document.get(), 4);
    GameTreeRecord* tree = manager.FindTreeByArea(1);
    if (tree == nullptr) tree = manager.FindSubTree(4);
    ASSERT_NE(nullptr, tree) << wrapper.open;
    int depth = 0;
    // Follows the only child down until a node has none. Each level must hold exactly one child
    // whose id equals its depth, and `depth` counts the nodes below the root.
    for (const GameNode* node = tree->root; !node->children.empty(); node = node->children[0]) {
      ASSERT_EQ(1u, node->children.size());
      ++depth;
      ASSERT_EQ(depth, node->children[0]->id);
    }
    EXPECT_EQ(MAX_NODE_DEPTH, depth) << wrapper.open;
  }
}

// `built` is BuildSubTree's expected return; a null `nodes` means no sub-tree may exist
// afterwards.
struct SubTreeCase {
  const char* name;
  const char* sections;
  int id;
  int built;
  const char* nodes;
};

// The search starts at the first element named SubTree; from there any element, whatever its name,
// matches by an atoi-read id, and the first match wins. An element with no id does not match even
// id 0, and elements before the first SubTree are never looked at.
const SubTreeCase kSubTreeCases[] = {
    {"by id",
     "<SubTree id='4'/><SubTree id='5'><n id='1' nodetypeid='4' contentid='100'/></SubTree>", 5, 1,
     "斗地主#1@4:100"},
    {"no such id", "<SubTree id='4'/>", 5, 0, nullptr},
    {"no SubTree element", "<Games/><Other id='5'/>", 5, 0, nullptr},
    {"elements after the first SubTree match whatever their name",
     "<SubTree id='4'/><!-- c --><Other id='5'><n id='2' nodetypeid='3'/></Other>", 5, 1,
     "普通树结点#2"},
    {"elements before the first SubTree do not", "<Other id='5'/><SubTree id='4'/>", 5, 0, nullptr},
    {"an element without id does not match",
     "<SubTree/><SubTree id='0'><n id='3' nodetypeid='3'/></SubTree>", 0, 1, "普通树结点#3"},
    {"id read like atoi", "<SubTree id='5 more'><n id='3' nodetypeid='3'/></SubTree>", 5, 1,
     "普通树结点#3"},
    {"the first match",
     "<SubTree id='5'><n id='1' nodetypeid='3'/></SubTree><SubTree id='5'><n id='2' "
     "nodetypeid='3'/></SubTree>",
     5, 1, "普通树结点#1"},
    {"nested nodes, comment ends a list",
     "<SubTree id='5'><a id='1' nodetypeid='4' contentid='100'><b id='2' nodetypeid='6'><c id='3' "
     "nodetypeid='7'/>"
     "</b></a><!-- c --><d id='4' nodetypeid='3'/></SubTree>",
     5, 1, "斗地主#1@4:100(普通树结点#2(普通树结点#3))"},
};

TEST(GameListSchemaTest, BuildSubTree) {
  for (const SubTreeCase& c : kSubTreeCases) {
    GameListManager manager;
    std::unique_ptr<TiXmlDocument> document = ParseXml(
        GameListXml(std::string("<Games><g id='100' name='斗地主'/></Games>") + c.sections));
    ASSERT_EQ(1, manager.ParseSections(document.get()));
    EXPECT_EQ(c.built, manager.BuildSubTree(document.get(), c.id)) << c.name;
    GameTreeRecord* tree = manager.FindSubTree(c.id);
    if (c.nodes == nullptr) {
      EXPECT_EQ(nullptr, tree) << c.name;
      continue;
    }
    ASSERT_NE(nullptr, tree) << c.name;
    EXPECT_EQ(c.nodes, DumpChildren(*tree->root)) << c.name;
    // Every built sub-tree gets the same fixed name, an empty key, area 0, root kind 0 and a
    // NODE_ROOT root owned by the tree.
    EXPECT_STREQ("子树", tree->name.c_str());
    EXPECT_STREQ("", tree->key.c_str());
    EXPECT_EQ(c.id, tree->id);
    EXPECT_EQ(0, tree->areaId);
    EXPECT_EQ(0, tree->rootKind);
    EXPECT_EQ(&manager, tree->manager);
    EXPECT_EQ(NODE_ROOT, tree->root->kind);
    EXPECT_EQ(tree, tree->root->owner);
    // Sub-trees are not category trees.
    EXPECT_EQ(nullptr, manager.FindTreeById(c.id));
  }
}

TEST(GameListSchemaTest, BuildSubTreeOnce) {
  GameListManager manager;
  // Nothing is built yet, so a null or empty document gives 0.
  EXPECT_EQ(0, manager.BuildSubTree(nullptr, 5));
  TiXmlDocument empty;
  EXPECT_EQ(0, manager.BuildSubTree(&empty, 5));
  std::unique_ptr<TiXmlDocument> document =
      ParseXml(GameListXml("<SubTree id='5'><n id='1' nodetypeid='3'/></SubTree>"));
  ASSERT_EQ(1, manager.BuildSubTree(document.get(), 5));
  GameTreeRecord* built = manager.FindSubTree(5);
  // Already built: 1 without looking at the document.
  EXPECT_EQ(1, manager.BuildSubTree(nullptr, 5));
  EXPECT_EQ(1, manager.BuildSubTree(document.get(), 5));
  EXPECT_EQ(built, manager.FindSubTree(5));
  // The second build with the document added no children: the root still has one.
  EXPECT_EQ(1u, built->root->children.size());
}

}  // namespace
