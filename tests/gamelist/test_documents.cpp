/*
 * Helpers that build game-list documents and print node trees. Section markup is wrapped in a full
 * gb2312 document, parsed with TinyXML, and handed to GameListManager::ParseSections. Node trees
 * are printed as compact strings that tests compare whole. DumpNode and DumpChildren recurse into
 * each other, one node and then its children.
 */
#include "test_documents.h"

std::string GameListXml(const std::string& sections) {
  return "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<GameList>" + sections + "</GameList>";
}

std::unique_ptr<TiXmlDocument> ParseXml(const std::string& xml) {
  auto document = std::make_unique<TiXmlDocument>();
  // The parse result is not inspected: the caller gets whatever document TinyXML built from the
  // text.
  document->Parse(xml.c_str());
  return document;
}

void LoadSections(GameListManager& manager, const std::string& sections) {
  std::unique_ptr<TiXmlDocument> document = ParseXml(GameListXml(sections));
  manager.ParseSections(document.get());
}

std::string DumpNode(const GameNode& node) {
  std::string text = std::string(node.Label()) + "#" + std::to_string(node.id);
  if (node.content != nullptr) {
    text += "@" + std::to_string(node.content->recordKind) + ":" + std::to_string(node.content->id);
  }
  if (!node.children.empty()) text += "(" + DumpChildren(node) + ")";
  return text;
}

std::string DumpChildren(const GameNode& node) {
  std::string text;
  for (const GameNode* child : node.children) {
    if (!text.empty()) text += ",";
    text += DumpNode(*child);
  }
  return text;
}

GameNode* AddNode(GameNode& parent, int kind, int id) {
  // The node gets the parent's owner and a back pointer to the parent. AppendChild takes
  // ownership, and the pointer it returns is handed back.
  auto node = std::make_unique<GameNode>(parent.owner, &parent);
  node->kind = kind;
  node->id = id;
  return parent.AppendChild(std::move(node));
}
