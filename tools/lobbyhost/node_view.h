// What the lobby reads from a game tree node the panel hands it.
#pragma once

#include <cstdint>
#include <string>

struct NodeView {
  int32_t id = 0;
  int32_t kind = 0;
  int32_t gameId = 0;    // the content id: game or room id
  int32_t treeId = 0;    // id of the tree the node belongs to
  std::string label;     // GBK: the row's text
  std::string keyword;   // GBK: the game's folder name; empty without a game
};

// Reads a node through the record offsets of the panel contract.
NodeView ReadNode(const void* node);
