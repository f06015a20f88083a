/*
 * Fills a NodeView from a raw panel node through the contract's byte offsets, following the owner
 * and content pointers only when they are set.
 */
#include "node_view.h"

#include "panel_contract.h"

namespace {

const char* Text(const void* record, size_t offset) {
  const char* text = panel::ReadField<const char*>(record, offset);
  // A null text reads as empty so that the label fallback below can test empty().
  return text != nullptr ? text : "";
}

}  // namespace

NodeView ReadNode(const void* node) {
  using namespace panel;
  NodeView view;
  view.id = ReadField<int32_t>(node, NODE_ID);
  view.kind = ReadField<int32_t>(node, NODE_KIND);
  view.gameId = ReadField<int32_t>(node, NODE_CONTENT_ID);
  const void* owner = ReadField<const void*>(node, NODE_OWNER);
  if (owner != nullptr) view.treeId = ReadField<int32_t>(owner, TREE_ID);
  const void* content = ReadField<const void*>(node, NODE_CONTENT);
  // The row text: the node's own name, else its game's or room's name.
  view.label = Text(node, NODE_NAME);
  // The label comes from the node's name, else the content's name, else the fixed plain-node label
  // when there is no content.
  if (view.label.empty()) view.label = content != nullptr ? Text(content, CONTENT_NAME) : PLAIN_NODE_LABEL;
  if (content != nullptr && view.kind == NODE_GAME) view.keyword = Text(content, CONTENT_KEYWORD);
  return view;
}
