// Small game-list documents and readable dumps of node trees for the
// game-list tests.
#pragma once

#include <tinyxml.h>

#include <memory>
#include <string>

#include "gamelist/game_list_manager.h"
#include "gamelist/game_node.h"

// A game-list document as the lobby writes it: the gb2312 declaration and a
// root element around `sections`.
std::string GameListXml(const std::string& sections);

// Parses GBK text (with its declaration) into a document.
std::unique_ptr<TiXmlDocument> ParseXml(const std::string& xml);

// Parses GameListXml(sections) and runs ParseSections on it.
void LoadSections(GameListManager& manager, const std::string& sections);

// One node and its subtree, as label#id, then @ and the content record's
// kind and id when it has one, then its children in parentheses:
// "B#10(G#11@4:100,W#14)".
std::string DumpNode(const GameNode& node);
// The children of a node, comma-separated, as DumpNode.
std::string DumpChildren(const GameNode& node);

// Appends a node of this kind and id to parent and returns it.
GameNode* AddNode(GameNode& parent, int kind, int id);
