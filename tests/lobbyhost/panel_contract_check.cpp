// The demo host reads the panel's records by the offsets of its own
// contract header; they must be the panel's. Checked when this compiles.
#include <cstddef>

#include "gamelist/game_node.h"
#include "panel_contract.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(panel::NODE_ID == offsetof(GameNode, id));
static_assert(panel::NODE_KIND == offsetof(GameNode, kind));
static_assert(panel::NODE_CONTENT_ID == offsetof(GameNode, contentId));
static_assert(panel::NODE_CONTENT == offsetof(GameNode, content));
static_assert(panel::NODE_OWNER == offsetof(GameNode, owner));
static_assert(panel::NODE_NAME == offsetof(GameNode, nodeName));
static_assert(panel::CONTENT_KEYWORD == offsetof(ContentRecord, keyword));
static_assert(panel::CONTENT_NAME == offsetof(ContentRecord, name));
static_assert(panel::TREE_ID == offsetof(GameTreeRecord, id));
#pragma GCC diagnostic pop
static_assert(panel::NODE_GAME == NODE_GAME && panel::NODE_ROOT == NODE_ROOT && panel::NODE_ZONE == NODE_ZONE);
