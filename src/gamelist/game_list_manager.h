// The panel's one game-list data manager. It owns the content records, the
// category trees and the sub-trees built from the game-list documents, and
// the web URLs and the download and online centres read with them, and the
// bitmaps shown left of the rows. The host calls its operations; the numbers
// in the comments below are their places in the host's table of operations.
#pragma once

#include <windows.h>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "gamelist/block_pool.h"
#include "gamelist/game_node.h"
#include "gamelist/node_icons.h"
#include "gamelist/recent_games.h"
#include "gamelist/ref_string.h"

// A `WebURL` record, kept under its type.
struct WebUrlRecord {
  int32_t id = 0;
  int32_t type = 0;
  RefString url;
  RefString config;
};

// A `DownloadCenters` record.
struct DownloadCenterRecord {
  int32_t id = 0;
  int32_t nettype = 0;  // network type the centre serves
  RefString keyword;
  RefString dir;  // address handed out
};

// An `OnlineCenters` record.
struct OnlineCenterRecord {
  int32_t id = 0;
  int32_t nettype = 0;
  RefString url;  // address handed out
};

// A record the host keeps in one of its two lists; the panel only stores,
// copies and returns them.
struct HostRecord {
  int32_t numbers[5] = {};
  RefString texts[3];
};

// Content records of one kind by id; the first record with an id stays.
using ContentTable =
    std::map<int32_t, std::unique_ptr<ContentRecord>, std::less<int32_t>,
             gamelist::PoolAllocator<std::pair<const int32_t, std::unique_ptr<ContentRecord>>>>;
// Web URL records by type; the last record with a type wins.
using WebUrlTable = std::map<int32_t, WebUrlRecord>;

class GameListManager {
 public:
  // The module's one manager, made when the module is loaded.
  static GameListManager& Instance();

  GameListManager() = default;
  GameListManager(const GameListManager&) = delete;
  GameListManager& operator=(const GameListManager&) = delete;

  // 0: loads the default node icons, then reads the packed file at path
  // into a document of its own and hands its sections to the readers. The
  // document goes afterwards, so this list cannot supply sub-trees. 1 when
  // the file was read and its document has a root element.
  virtual int LoadGameList(const char* path, int ignored);
  // 1: saves the recently played games when their file is known, then
  // deletes every tree and sub-tree, the web URLs, both kept documents and
  // every content record, and the default bitmaps that later list loads
  // replaced. Centres, host lists, recent games, the current icons and the
  // user id stay.
  virtual void Clear();
  // 2: the user whose own main list is read first (LoadTree).
  virtual void SetUserId(int userId) { userId_ = userId; }
  // 3: the user id given to SetUserId (0 before).
  virtual int GetUserId() const { return userId_; }
  // 4: the first tree, in key order, with this area id (1: the main
  // category tree).
  virtual GameTreeRecord* FindTreeByArea(int areaId);
  // 5: the tree stored under exactly this key.
  virtual GameTreeRecord* FindTreeByKey(const char* key);
  // 6: the first tree, in key order, with this id; sub-trees are not searched.
  virtual GameTreeRecord* FindTreeById(int treeId);
  // 7: the sub-tree built for this SubTree id.
  virtual GameTreeRecord* FindSubTree(int subTreeId);
  // 8: builds the sub-tree from the document's SubTree element with this
  // id. 1 when it exists or was built; 0 without root element or match.
  virtual int BuildSubTree(const TiXmlDocument* document, int subTreeId);
  // 9: area 1: reads the main list once ("Users\<user id>\gamelist_2.zip",
  // else "gamelist_2.zip") and keeps its document; area 2 or more: the
  // main list and then the one area list "areagamelist_2.zip" the same
  // way. Then BuildSubTree from that list's document. 0 for area 0 or
  // less, when a needed list cannot be read, or when no SubTree matches.
  virtual int LoadTree(int areaId, int subTreeId);
  // 10: the first icon of the game's program "Games\<keyword>\<keyword>.exe";
  // null when the program or its icon is missing. The caller owns the icon.
  virtual HICON LoadGameExeIcon(const char* keyword);
  // 11: the game's own bitmap "Games\<keyword>\Config\gameico.bmp"; null
  // when it is missing. Not cached: the caller owns the bitmap.
  virtual HBITMAP LoadGameBitmap(const char* keyword);
  // 12: a game node with a game record gets GetGameIcon of its game; 1 when
  // that is a bitmap. Any other node: 0, and it is left as it is.
  virtual int LoadNodeGameIcon(GameNode* node);
  // 13: for kinds 1 and 3 to 7, the bitmap stored under key, else (with
  // useDefault set) the kind's default; null otherwise.
  virtual HBITMAP GetIcon(int key, int kind, int useDefault) const;
  // 14: the default bitmaps from the module's resources.
  virtual void LoadResourceIcons();
  // 15: the default bitmaps from the area's icon files, where they load.
  virtual void LoadFileIcons();
  // 16: a node showing a game gets GetGameIcon of its game; other nodes are
  // left as they are.
  virtual void EnsureNodeIcon(GameNode* node);
  // 17: the game's cached bitmap; on a miss its bitmap file, cached when it
  // loads, else the default game bitmap (not cached: the file is tried
  // again on the next call).
  virtual HBITMAP GetGameIcon(const char* keyword, int gameId);
  // 18: EnsureNodeIcon for each node of the pending list, then empties it.
  virtual void LoadPendingIcons();
  // 19: waits for the worker thread, when one is set, and closes it.
  virtual void WaitForWorker();
  // 20: stores bitmap under key in the table of kind 0 to 14; the tables of
  // kinds 1 to 14 own it from then on. A null bitmap changes nothing.
  virtual void SetIcon(int key, HBITMAP bitmap, int kind);
  // 21: deletes every bitmap of the tables; rows keep handles that are no
  // longer valid until the defaults are loaded and given out again.
  virtual void ReleaseIcons();
  // 22: appends a centre {id 0, nettype, no keyword, dir = address}.
  virtual void AddDownloadCenter(const char* address, int nettype);
  // 23: forgets every download centre.
  virtual void ClearDownloadCenters();
  // 24: the download centres in document order.
  virtual const std::vector<DownloadCenterRecord>& GetDownloadCenters() const { return downloadCenters_; }
  // 25: the dir of a centre picked at random (seeded from the tick count
  // on every call) among those of nettype, or among all when nettype is 0
  // or none has it; copied to buffer strncpy-style (at most size bytes,
  // zero-padded, unterminated when it fills the buffer). Returns its length
  // in bytes; 0 with no centres.
  virtual int PickDownloadCenter(int nettype, char* buffer, int size);
  // 26: the online centres in document order.
  virtual const std::vector<OnlineCenterRecord>& GetOnlineCenters() const { return onlineCenters_; }
  // 27: the url of an online centre picked as PickDownloadCenter picks;
  // empty text with no centres.
  virtual const char* PickOnlineCenter(int nettype);
  // 28 to 33: the host's two lists: empty, append a copy, read.
  virtual void ClearHostListA();
  virtual void AppendHostListA(const HostRecord& record);
  virtual const std::list<HostRecord>& GetHostListA() const { return hostListA_; }
  virtual void ClearHostListB();
  virtual void AppendHostListB(const HostRecord& record);
  virtual const std::list<HostRecord>& GetHostListB() const { return hostListB_; }
  // 34: the url of the web URL record of this type; empty text when none.
  virtual const char* GetWebUrl(int type) const;

  // 35: reads the recently played games from path and builds their tree.
  virtual int LoadFavorites(const char* path, int ignored);
  // 36: a game was started from the tree treeId (see RecentGames::Add); 1
  // when the recently-played tree changed.
  virtual int AddRecentGame(int gameId, int treeId);
  // 37: releases the icons, clears (saving the recent games), empties host
  // list B, waits for the worker and frees everything else.
  virtual ~GameListManager();

  // Hands each section of the document to its reader, in the fixed order
  // WebURL, DownloadCenters, OnlineCenters, Games, GameRooms, GameTrees, so
  // that tree nodes find their games and rooms. 0 without root element.
  int ParseSections(const TiXmlDocument* document);

  // For the readers: the game (NODE_GAME) or room (NODE_ROOM) with this id.
  ContentRecord* FindContent(int kind, int id) const;
  // For the readers: stores a tree under its key and returns it; a tree
  // whose key is taken is deleted and null returned.
  GameTreeRecord* AddTree(std::unique_ptr<GameTreeRecord> tree);
  // For the readers: stores a sub-tree under its id, as AddTree.
  GameTreeRecord* AddSubTree(std::unique_ptr<GameTreeRecord> tree);

  // The recently played games.
  const RecentGames& Recent() const { return recent_; }

  // Read-only views of the tables, for tools that list what a file holds.
  const ContentTable& Games() const { return contentTables_[NODE_GAME - FIRST_CONTENT_KIND]; }
  const ContentTable& Rooms() const { return contentTables_[NODE_ROOM - FIRST_CONTENT_KIND]; }
  const WebUrlTable& WebUrls() const { return webUrls_; }
  const std::map<std::string, std::unique_ptr<GameTreeRecord>>& Trees() const { return treesByKey_; }
  const std::map<int32_t, std::unique_ptr<GameTreeRecord>>& SubTrees() const { return subTrees_; }

 private:
  // Tables for content kinds 3 to 7; only games and rooms are ever filled.
  static constexpr int FIRST_CONTENT_KIND = NODE_BRANCH;
  ContentTable& ContentTableOf(int kind) { return contentTables_[kind - FIRST_CONTENT_KIND]; }
  // Reads and parses the main list unless it is loaded. False when
  // neither the user's nor the shared file can be read.
  bool EnsureMainList();
  // Reads and parses the area list unless it is loaded. False when it
  // cannot be read.
  bool EnsureAreaList();

  ContentTable contentTables_[5];
  WebUrlTable webUrls_;
  std::vector<DownloadCenterRecord> downloadCenters_;
  std::vector<OnlineCenterRecord> onlineCenters_;
  std::map<std::string, std::unique_ptr<GameTreeRecord>> treesByKey_;  // byte-wise key order
  std::map<int32_t, std::unique_ptr<GameTreeRecord>> subTrees_;
  std::list<HostRecord> hostListA_;
  std::list<HostRecord> hostListB_;
  IconTables icons_;
  RecentGames recent_;
  std::vector<GameNode*> pendingIconNodes_;  // nothing in the panel adds to it
  // The lists LoadTree read, kept for building sub-trees on demand; a
  // loaded flag is set once the document's sections have been read.
  TiXmlDocument mainDocument_;
  int32_t mainLoaded_ = 0;
  TiXmlDocument areaDocument_;
  int32_t areaLoaded_ = 0;
  HANDLE worker_ = nullptr;  // nothing in the panel starts a worker
  int32_t userId_ = 0;
};
