// The game list as the panel holds it: named trees (GameTreeRecord) of rows
// (GameNode), and the game and room data (ContentRecord) that game and room
// rows point to. The host reads these objects through the pointers it is
// given, so their field order and widths, and the slot order of their
// virtual operations, are fixed; game_node.cpp pins every offset.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "gamelist/block_pool.h"
#include "gamelist/ref_string.h"

class GameListManager;
class GameTreeRecord;

// Node kinds, the `nodetypeid` of the game list. There is no kind 2.
constexpr int NODE_ROOT = 1;    // root of a tree; also top-level categories
constexpr int NODE_BRANCH = 3;  // sub-category
constexpr int NODE_GAME = 4;    // game; content is a GameRecord
constexpr int NODE_WEB = 5;     // web link; url is the target
constexpr int NODE_ZONE = 6;    // zone below a game
constexpr int NODE_ROOM = 7;    // game room; content is a RoomRecord

// Record sizes as the host knows them (the 32-bit sizes of the records).
constexpr int GAME_RECORD_SIZE = 64;
constexpr int ROOM_RECORD_SIZE = 76;

// Label of a row that has neither a node name nor a content record.
constexpr const char* PLAIN_NODE_LABEL = "普通树结点";

// The data of a game or a room, shared by every node that shows it.
class ContentRecord : public gamelist::PoolAllocated {
 public:
  ContentRecord(const ContentRecord&) = delete;
  ContentRecord& operator=(const ContentRecord&) = delete;
  virtual ~ContentRecord() = default;

  int32_t id = 0;      // key of the game or room table
  int32_t recordSize;  // GAME_RECORD_SIZE or ROOM_RECORD_SIZE
  int32_t recordKind;  // NODE_GAME or NODE_ROOM
  RefString keyword;   // games: folder and program name
  RefString name;      // row label when the node has no node name
  RefString nodeName;

 protected:
  ContentRecord(int32_t size, int32_t kind) : recordSize(size), recordKind(kind) {}
};

class GameRecord : public ContentRecord {
 public:
  GameRecord() : ContentRecord(GAME_RECORD_SIZE, NODE_GAME) {}

  RefString comroom;       // "WebComRoom" and "MMORPG" change how the game is shown
  int32_t unused[4] = {};  // never set or read
  RefString md5;
  RefString config;
  RefString url;
  int32_t reserved = 0;
};

class RoomRecord : public ContentRecord {
 public:
  RoomRecord() : ContentRecord(ROOM_RECORD_SIZE, NODE_ROOM) {}

  RefString ip;
  int32_t port = 0;
  int32_t maxPlayers = 0;
  int32_t reserved = 0;  // never set by the panel
  int32_t tableCount = 0;
  int32_t tableChairCount = 0;
  int32_t tableStyle = 0;
  int32_t playType = 0;
  int32_t playTypeCopy = 0;  // the host reads the play type from here too
  int32_t serverId = 0;
  RefString reservedText;  // never set by the panel
  RefString roomModeRule;
};

// One row of the game list. A node owns its children.
class GameNode : public gamelist::PoolAllocated {
 public:
  GameNode(GameTreeRecord* owner, GameNode* parent);
  GameNode(const GameNode&) = delete;
  GameNode& operator=(const GameNode&) = delete;

  // Virtual operations in the slot order the host relies on.

  // Online counts: a node of the stop kind keeps its own; any other node
  // becomes the sum of its children's counts after recounting them (web
  // links are added as they are).
  virtual void RecountOnline(int stopKind);
  // 1 when the node has children, else 0.
  virtual int HasChildren() const;
  // Inserts the children as items under parentItem (see game_node.cpp).
  // Returns the last item inserted directly under parentItem, or null;
  // always null with withItems clear.
  virtual HTREEITEM InsertChildren(HWND view, HTREEITEM parentItem, int stopKind,
                                   int withItems) const;
  // Appends copies of all children, recursively, to target; none when
  // memory runs out.
  virtual void CloneChildrenInto(GameNode* target) const;
  // Deletes child and removes it when it is one of the children.
  virtual void RemoveChild(GameNode* child);
  // Deletes the children; leaves the icon and the source node's aliases.
  virtual ~GameNode();

  // The row text: node name, else the content record's name, else
  // PLAIN_NODE_LABEL.
  const char* Label() const;
  // Takes ownership of child and appends it; returns it.
  GameNode* AppendChild(std::unique_ptr<GameNode> child);
  // CloneChildrenInto for the panel's own code: throws std::bad_alloc,
  // leaving in target the copies made so far for the caller to drop.
  void CopyChildrenTo(GameNode* target) const;

  int32_t id = 0;                    // also the id of the node's SubTree
  int32_t kind = 0;                  // NODE_*
  int32_t contentId = 0;             // game or room id
  int32_t expand = 0;                // non-zero: expand the item when inserted
  ContentRecord* content = nullptr;  // game (kind 4) or room (kind 7) found by content id
  HBITMAP icon = nullptr;            // 16x16, not owned
  GameTreeRecord* owner;
  int32_t reserved = 0;
  int32_t areaId = -1;  // list holding the sub-tree; -1: the owner's
  int32_t onlineCount = 0;
  int32_t showCount = 1;
  int32_t spare = 0;  // copied by recent-game entries
  int32_t hasSubTree = 0;
  int32_t subTreeLoaded = 0;
  int32_t isCopy = 0;
  int32_t sourceTreeId = 0;
  int32_t gameIconsLoaded = 0;
  RefString url;
  RefString nodeName;
  int32_t badge = 0;  // written by the host only
  GameNode* parent;
  GameNode* sourceNode = nullptr;   // recent-game entries: the node they copy
  std::vector<GameNode*, gamelist::PoolAllocator<GameNode*>> children;  // owned, in display order
  std::vector<GameNode*> aliases;   // recent-game entries copying this node; not owned

 private:
  HTREEITEM InsertChildrenAfter(HWND view, HTREEITEM parentItem, HTREEITEM after, int stopKind,
                                int withItems) const;
};

// A named tree: a category tree, the recently-played tree or a sub-tree.
class GameTreeRecord {
 public:
  explicit GameTreeRecord(GameListManager* manager);
  GameTreeRecord(const GameTreeRecord&) = delete;
  GameTreeRecord& operator=(const GameTreeRecord&) = delete;

  // Virtual operations in the slot order the host relies on.

  // Inserts the tree into the view, optionally under a first top-level
  // item labelled with the name. Returns the top item, or without one the
  // root's InsertChildren result.
  virtual HTREEITEM InsertIntoView(HWND view, int stopKind, int withTopItem, int withItems);
  // Copies the root's children under node.
  virtual void AttachTo(GameNode* node);
  // First node in pre-order from start whose content record has this kind
  // and id.
  virtual GameNode* FindByContent(int contentId, int contentKind, GameNode* start);
  // FindByContent from the root.
  virtual GameNode* FindInTree(int contentId, int contentKind);
  // Deletes the root and with it the whole tree.
  virtual ~GameTreeRecord();

  RefString name;  // label of the top item
  RefString key;   // "Favorite" for the recently-played tree, else empty
  int32_t id = 0;
  int32_t flag = 1;
  int32_t areaId = 0;  // 1 for category trees
  int32_t rootKind = 0;
  int32_t contentId = 0;
  GameNode* root = nullptr;  // owned
  GameListManager* manager;
};
