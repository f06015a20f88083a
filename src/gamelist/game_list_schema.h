// Readers of the game-list document: one per section, and the builder of a
// sub-tree from a SubTree element. The manager runs them (ParseSections,
// BuildSubTree); they turn records into the manager's tables and node
// elements into GameNode trees.
//
// Every numeric attribute is read like atoi. A record, tree element or node
// element that lacks one of its required numeric attributes is malformed
// and is skipped (with everything below it) while its siblings are still
// read: reading 0 instead would make rows of kind 0 that nothing can show
// and records under the key 0, and refusing the whole document would lose
// a list for one bad element.
#pragma once

#include <vector>

#include "gamelist/game_list_manager.h"

class TiXmlElement;

// Node elements nested deeper than this below a tree element or a SubTree
// are ignored: the readers and every walk over a tree recurse once per
// level, and a list must not be able to exhaust the stack.
constexpr int MAX_NODE_DEPTH = 256;

// `WebURL`: records by type; a later record of a type replaces the stored one.
void ReadWebUrls(const TiXmlElement& section, WebUrlTable& table);
// `DownloadCenters`: appended in document order, duplicates included.
void ReadDownloadCenters(const TiXmlElement& section, std::vector<DownloadCenterRecord>& centers);
// `OnlineCenters`: appended in document order.
void ReadOnlineCenters(const TiXmlElement& section, std::vector<OnlineCenterRecord>& centers);
// `Games`: GameRecords by id; a record whose id is taken is discarded.
void ReadGames(const TiXmlElement& section, ContentTable& games);
// `GameRooms`: RoomRecords by id; a record whose id is taken is discarded.
void ReadGameRooms(const TiXmlElement& section, ContentTable& rooms);
// `GameTrees`: each tree element becomes a category tree stored in the
// manager (only the first one stays: they all have the empty key).
void ReadGameTrees(const TiXmlElement& section, GameListManager& manager);
// Looks among the document root's first "SubTree" element and the elements
// after it for the first whose `id` equals subTreeId, and builds it into a
// sub-tree of the manager. 1 when built, 0 when no element matches.
int ReadSubTree(const TiXmlElement& documentRoot, int subTreeId, GameListManager& manager);
