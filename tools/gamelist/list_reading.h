// How the panel's readers look at a game-list document, for the verbs
// that show or check one.
#pragma once

#include <vector>

class GameListManager;
class TiXmlDocument;
class TiXmlElement;

// A numeric attribute as the readers take it: like atoi.
int ReadDecimal(const char* text);

// The elements BuildSubTree looks through: the root's first "SubTree"
// element and every element after it, whatever its name.
std::vector<const TiXmlElement*> SubTreeCandidates(const TiXmlDocument& document);

// Builds every sub-tree the document supplies, the first element of an id
// winning as it does in the panel.
void BuildAllSubTrees(const TiXmlDocument& document, GameListManager& manager);
