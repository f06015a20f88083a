/*
 * Implements the rows and named trees of the game list, and at compile time pins each field offset
 * and record size that the host reads. A node owns its children as raw pointers in a pool-backed
 * vector, so deleting a tree's root deletes every row below it. Tree-view insertion walks the
 * children in display order, placing each item after the one inserted before it; stopKind halts
 * descent and withItems decides whether a level gets items. Cloning copies rows recursively and
 * marks each copy, taking all copies back if memory runs out. Content lookup walks the tree in
 * pre-order.
 */
#include "gamelist/game_node.h"

#include <algorithm>
#include <cstddef>

#include "gamelist/host_call.h"

// The host reads these records by offset. The virtual table pointer comes
// first; the destructor is the last virtual slot (two entries under this
// ABI, one under the host's compiler), so every other slot is where the
// host expects it. offsetof is well defined here: no virtual bases.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#if defined(_WIN64)
#define GL_LAYOUT(type, field, off32, off64) \
  static_assert(offsetof(type, field) == (off64), #type "::" #field)
#else
#define GL_LAYOUT(type, field, off32, off64) \
  static_assert(offsetof(type, field) == (off32), #type "::" #field)
#endif

GL_LAYOUT(GameNode, id, 4, 8);
GL_LAYOUT(GameNode, kind, 8, 12);
GL_LAYOUT(GameNode, contentId, 12, 16);
GL_LAYOUT(GameNode, expand, 16, 20);
// Worked offsets on 64-bit: the vtable pointer fills 0..7, so id is at 8; expand ends at 24, and
// icon, a pointer, needs 8-byte alignment, so it is at 32 after content at 24..31.
GL_LAYOUT(GameNode, content, 20, 24);
GL_LAYOUT(GameNode, icon, 24, 32);
GL_LAYOUT(GameNode, owner, 28, 40);
GL_LAYOUT(GameNode, reserved, 32, 48);
GL_LAYOUT(GameNode, areaId, 36, 52);
GL_LAYOUT(GameNode, onlineCount, 40, 56);
GL_LAYOUT(GameNode, showCount, 44, 60);
GL_LAYOUT(GameNode, spare, 48, 64);
GL_LAYOUT(GameNode, hasSubTree, 52, 68);
GL_LAYOUT(GameNode, subTreeLoaded, 56, 72);
GL_LAYOUT(GameNode, isCopy, 60, 76);
GL_LAYOUT(GameNode, sourceTreeId, 64, 80);
GL_LAYOUT(GameNode, gameIconsLoaded, 68, 84);
GL_LAYOUT(GameNode, url, 72, 88);
GL_LAYOUT(GameNode, nodeName, 76, 96);
GL_LAYOUT(GameNode, badge, 80, 104);
GL_LAYOUT(GameNode, parent, 84, 112);
GL_LAYOUT(GameNode, sourceNode, 88, 120);
GL_LAYOUT(GameNode, children, 92, 128);
// Each vector is three pointers wide, so aliases follows children by 12 bytes on 32-bit (92 + 12 =
// 104) and by 24 on 64-bit (128 + 24 = 152).
GL_LAYOUT(GameNode, aliases, 104, 152);

GL_LAYOUT(GameTreeRecord, name, 4, 8);
GL_LAYOUT(GameTreeRecord, key, 8, 16);
GL_LAYOUT(GameTreeRecord, id, 12, 24);
GL_LAYOUT(GameTreeRecord, flag, 16, 28);
GL_LAYOUT(GameTreeRecord, areaId, 20, 32);
GL_LAYOUT(GameTreeRecord, rootKind, 24, 36);
GL_LAYOUT(GameTreeRecord, contentId, 28, 40);
GL_LAYOUT(GameTreeRecord, root, 32, 48);
GL_LAYOUT(GameTreeRecord, manager, 36, 56);

GL_LAYOUT(ContentRecord, id, 4, 8);
GL_LAYOUT(ContentRecord, recordSize, 8, 12);
GL_LAYOUT(ContentRecord, recordKind, 12, 16);
GL_LAYOUT(ContentRecord, keyword, 16, 24);
GL_LAYOUT(ContentRecord, name, 20, 32);
GL_LAYOUT(ContentRecord, nodeName, 24, 40);

// Derived fields start right after ContentRecord::nodeName, which is one pointer wide: 24 + 4 = 28
// on 32-bit and 40 + 8 = 48 on 64-bit. The 16 bytes of unused then put md5 at 48 on 32-bit.
GL_LAYOUT(GameRecord, comroom, 28, 48);
GL_LAYOUT(GameRecord, unused, 32, 56);
GL_LAYOUT(GameRecord, md5, 48, 72);
GL_LAYOUT(GameRecord, config, 52, 80);
GL_LAYOUT(GameRecord, url, 56, 88);
GL_LAYOUT(GameRecord, reserved, 60, 96);

GL_LAYOUT(RoomRecord, ip, 28, 48);
GL_LAYOUT(RoomRecord, port, 32, 56);
GL_LAYOUT(RoomRecord, maxPlayers, 36, 60);
GL_LAYOUT(RoomRecord, reserved, 40, 64);
GL_LAYOUT(RoomRecord, tableCount, 44, 68);
GL_LAYOUT(RoomRecord, tableChairCount, 48, 72);
GL_LAYOUT(RoomRecord, tableStyle, 52, 76);
GL_LAYOUT(RoomRecord, playType, 56, 80);
GL_LAYOUT(RoomRecord, playTypeCopy, 60, 84);
GL_LAYOUT(RoomRecord, serverId, 64, 88);
GL_LAYOUT(RoomRecord, reservedText, 68, 96);
GL_LAYOUT(RoomRecord, roomModeRule, 72, 104);

#undef GL_LAYOUT
#pragma GCC diagnostic pop

static_assert(alignof(GameNode) <= gamelist::POOL_ALIGNMENT &&
                  alignof(GameRecord) <= gamelist::POOL_ALIGNMENT &&
                  alignof(RoomRecord) <= gamelist::POOL_ALIGNMENT,
              "rows and records come from the block pool");
static_assert(sizeof(GameNode::children) == 3 * sizeof(void*) &&
                  sizeof(GameNode::aliases) == 3 * sizeof(void*),
              "a vector is three pointers");
// The sizes end right after aliases: 104 + 12 = 116 on 32-bit and 152 + 24 = 176 on 64-bit, so any
// field added to GameNode fails here.
static_assert(sizeof(GameNode) == (sizeof(void*) == 4 ? 116 : 176), "GameNode size");
static_assert(sizeof(GameTreeRecord) == (sizeof(void*) == 4 ? 40 : 64), "GameTreeRecord size");
// GAME_RECORD_SIZE and ROOM_RECORD_SIZE are the 32-bit sizes, so the || makes these checks pass on
// 64-bit builds without comparing.
static_assert(sizeof(void*) == 8 || sizeof(GameRecord) == GAME_RECORD_SIZE, "GameRecord size");
static_assert(sizeof(void*) == 8 || sizeof(RoomRecord) == ROOM_RECORD_SIZE, "RoomRecord size");

GameNode::GameNode(GameTreeRecord* owner, GameNode* parent) : owner(owner), parent(parent) {}

GameNode::~GameNode() {
  // Each delete runs the child's destructor in turn, so one delete removes a whole subtree.
  for (GameNode* child : children) delete child;
}

const char* GameNode::Label() const {
  if (!nodeName.empty()) return nodeName.c_str();
  if (content != nullptr) return content->name.c_str();
  return PLAIN_NODE_LABEL;
}

GameNode* GameNode::AppendChild(std::unique_ptr<GameNode> child) {
  // Pushes before releasing: if push_back throws, the unique_ptr still holds the child and frees
  // it instead of leaking it.
  children.push_back(child.get());
  return child.release();
}

int GameNode::HasChildren() const { return children.empty() ? 0 : 1; }

void GameNode::RecountOnline(int stopKind) {
  if (kind == stopKind) return;
  // Reset before summing, so a childless node of any other kind ends with 0. Example: a branch
  // whose two children count 3 and 5 ends with 8.
  onlineCount = 0;
  for (GameNode* child : children) {
    if (child->kind != NODE_WEB) child->RecountOnline(stopKind);
    onlineCount += child->onlineCount;
  }
}

HTREEITEM GameNode::InsertChildren(HWND view, HTREEITEM parentItem, int stopKind,
                                   int withItems) const {
  HTREEITEM last = InsertChildrenAfter(view, parentItem, TVI_LAST, stopKind, withItems);
  // After starts as TVI_LAST, so getting TVI_LAST back means nothing was inserted directly under
  // parentItem.
  return withItems != 0 && last != TVI_LAST ? last : nullptr;
}

// Each item goes in after the one inserted before it, so that the control
// never walks a long sibling list to find the end: the first goes in after
// `after`, and the handle of the last one inserted directly under
// parentItem is returned (`after` when there was none). With items clear a
// child gets no item and its own children go in under parentItem.
HTREEITEM GameNode::InsertChildrenAfter(HWND view, HTREEITEM parentItem, HTREEITEM after,
                                        int stopKind, int withItems) const {
  for (const GameNode* child : children) {
    // Without items, a child is skipped but its own children are inserted with items under the
    // same parentItem, lifting them one level; a stop-kind child is dropped along with its
    // subtree.
    if (withItems == 0) {
      if (child->kind != stopKind) {
        after = child->InsertChildrenAfter(view, parentItem, after, stopKind, 1);
      }
      continue;
    }
    TVINSERTSTRUCTA insert = {};
    insert.hParent = parentItem;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    insert.item.pszText = const_cast<char*>(child->Label());
    insert.item.lParam = reinterpret_cast<LPARAM>(child);
    auto item = reinterpret_cast<HTREEITEM>(
        SendMessageA(view, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    // A failed insert skips that child and its subtree and leaves after unchanged, so the next
    // sibling follows the last item that was inserted.
    if (item == nullptr) continue;
    after = item;
    if (child->kind != stopKind) {
      // The new item has no children yet, so its own children go in from TVI_LAST.
      child->InsertChildrenAfter(view, item, TVI_LAST, stopKind, 1);
    }
    if (child->expand != 0) {
      SendMessageA(view, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
    }
  }
  return after;
}

void GameNode::CloneChildrenInto(GameNode* target) const {
  if (target == nullptr) return;
  // The host may call this: running out of memory takes back the copies
  // made so far instead of throwing.
  const size_t before = target->children.size();
  gamelist::TakeExceptionState();
  try {
    CopyChildrenTo(target);
  } catch (...) {
    // Only copies appended after the first `before` entries are removed; deleting each one also
    // frees the nested copies it owns.
    while (target->children.size() > before) {
      delete target->children.back();
      target->children.pop_back();
    }
    // A list that was empty gives back the room it took.
    if (before == 0) decltype(target->children)().swap(target->children);
  }
}

void GameNode::CopyChildrenTo(GameNode* target) const {
  // By index over the count at entry: target may be this node itself.
  const size_t count = children.size();
  // Example: with target == this and two children, only the first two are copied, never the copies
  // just appended. Indexing also stays valid when push_back reallocates the vector.
  for (size_t i = 0; i < count; ++i) {
    const GameNode* child = children[i];
    // The copy belongs to the target's tree. Fields not set below keep their defaults (areaId -1,
    // showCount 1, no sourceNode, no aliases).
    auto copy = std::make_unique<GameNode>(target->owner, target);
    copy->isCopy = 1;
    copy->contentId = child->contentId;
    copy->expand = child->expand;
    copy->icon = child->icon;
    copy->content = child->content;
    copy->id = child->id;
    copy->kind = child->kind;
    copy->hasSubTree = child->hasSubTree;
    copy->subTreeLoaded = child->subTreeLoaded;
    copy->onlineCount = child->onlineCount;
    copy->url = child->url;
    copy->nodeName = child->nodeName;
    // The copy is attached before its children are built, so if memory runs out deep in the
    // recursion, every copy made so far is reachable from target for the caller's rollback.
    child->CopyChildrenTo(target->AppendChild(std::move(copy)));
  }
}

void GameNode::RemoveChild(GameNode* child) {
  // Only the first match is removed; when child is not found it is not deleted and stays the
  // caller's.
  auto found = std::find(children.begin(), children.end(), child);
  if (found == children.end()) return;
  children.erase(found);
  delete child;
}

GameTreeRecord::GameTreeRecord(GameListManager* manager) : manager(manager) {}

// root may be null, and deleting it removes the whole tree through the node destructors.
GameTreeRecord::~GameTreeRecord() { delete root; }

HTREEITEM GameTreeRecord::InsertIntoView(HWND view, int stopKind, int withTopItem, int withItems) {
  HTREEITEM topItem = nullptr;
  if (withTopItem != 0) {
    TVINSERTSTRUCTA insert = {};
    // TVI_FIRST places the top item above any top-level items already in the view; its lParam is
    // the root node.
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_FIRST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    insert.item.pszText = const_cast<char*>(name.c_str());
    insert.item.lParam = reinterpret_cast<LPARAM>(root);
    topItem = reinterpret_cast<HTREEITEM>(
        SendMessageA(view, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
  }
  HTREEITEM last = nullptr;
  if (root != nullptr) {
    // Falls back to TVI_ROOT when no top item was asked for or its insert failed.
    last = root->InsertChildren(view, topItem != nullptr ? topItem : TVI_ROOT, stopKind, withItems);
  }
  if (topItem == nullptr) return last;
  SendMessageA(view, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(topItem));
  return topItem;
}

void GameTreeRecord::AttachTo(GameNode* node) {
  if (root == nullptr || node == nullptr) return;
  root->CloneChildrenInto(node);
}

GameNode* GameTreeRecord::FindByContent(int contentId, int contentKind, GameNode* start) {
  if (start == nullptr) return nullptr;
  const ContentRecord* content = start->content;
  // Both kind and id must match, so a game and a room that share an id are never confused. start
  // itself is checked before its children.
  if (content != nullptr && content->recordKind == contentKind && content->id == contentId) {
    return start;
  }
  for (GameNode* child : start->children) {
    if (GameNode* found = FindByContent(contentId, contentKind, child)) return found;
  }
  return nullptr;
}

GameNode* GameTreeRecord::FindInTree(int contentId, int contentKind) {
  return FindByContent(contentId, contentKind, root);
}
