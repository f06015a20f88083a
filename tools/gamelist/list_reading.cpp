/*
 * Gives the verbs the panel's view of a game-list document. Numbers are read like atoi, elements
 * are taken from the root's first SubTree onward, and each such element with an id is handed to
 * the manager's BuildSubTree.
 */
#include "list_reading.h"

#include <tinyxml.h>

#include <cstdlib>

#include "gamelist/game_list_manager.h"

// Base 10 with trailing text ignored: "12abc" gives 12, and "abc" gives 0.
int ReadDecimal(const char* text) { return static_cast<int>(std::strtol(text, nullptr, 10)); }

std::vector<const TiXmlElement*> SubTreeCandidates(const TiXmlDocument& document) {
  std::vector<const TiXmlElement*> elements;
  const TiXmlElement* root = document.RootElement();
  if (root == nullptr) return elements;
  // NextSiblingElement takes no name, so elements of any name after the first SubTree are
  // included.
  for (const TiXmlElement* element = root->FirstChildElement("SubTree"); element != nullptr;
       element = element->NextSiblingElement()) {
    elements.push_back(element);
  }
  return elements;
}

void BuildAllSubTrees(const TiXmlDocument& document, GameListManager& manager) {
  for (const TiXmlElement* element : SubTreeCandidates(document)) {
    if (const char* id = element->Attribute("id")) manager.BuildSubTree(&document, ReadDecimal(id));
  }
}
