// The games a user started last: kept most recent first, shown as their own
// tree ("最近玩过的游戏", key "Favorite") and stored per user in
// Favorite.xml. The manager forwards its operations 35 and 36 here and
// saves the list when it is cleared.
#pragma once

#include <windows.h>

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

class GameListManager;
class GameNode;
class GameRecord;
class GameTreeRecord;

// The recently-played tree: its id, key and label.
constexpr int RECENT_TREE_ID = 2009;
constexpr const char* RECENT_TREE_KEY = "Favorite";
constexpr const char* RECENT_TREE_NAME = "最近玩过的游戏";
// The list never grows past this many entries, and the file holds at most this many.
constexpr size_t MAX_RECENT_GAMES = 5;

struct RecentGameEntry {
  int32_t id = 0;      // game id
  int32_t treeId = 0;  // tree the game was started from
  int32_t areaId = 0;  // that tree's area id when the entry was made
  int32_t weight = 0;  // starts again while in the list
  std::string date;    // UTC day the entry was made, "%4d-%02d-%02d"
};

class RecentGames {
 public:
  RecentGames() = default;
  ~RecentGames();
  RecentGames(const RecentGames&) = delete;
  RecentGames& operator=(const RecentGames&) = delete;

  // Reads the file (an unreadable one keeps the current entries), remembers
  // its path and builds the recently-played tree in the manager. Returns 1.
  int Load(GameListManager& manager, const char* path);

  // A started game: an entry already listed gains weight (0); a start from
  // the recently-played tree changes nothing (0); otherwise the entry goes
  // first, evicting the lowest weight (the oldest among equals) when the
  // list is full, and its row is added (1). 0 without any change when the
  // tree id names no tree; 1 without other change when the recently-played
  // tree or the game is missing. Running out of memory (an exception)
  // leaves the list and the tree as they were; so does Load.
  int Add(GameListManager& manager, int gameId, int treeId);

  // Writes the first entries to the remembered path and forgets the path.
  // The new file is written beside the old one and replaces it in one
  // step, so a failed save leaves the old file whole. 1 when saved.
  int Save();

  const std::list<RecentGameEntry>& Entries() const { return entries_; }
  // The file the list was read from; empty before Load and after Save.
  const std::string& Path() const { return path_; }

 private:
  // Bitmaps loaded for rows not yet in the tree; deleted unless handed on.
  struct NewBitmaps : std::vector<HBITMAP> {
    NewBitmaps() = default;
    NewBitmaps(const NewBitmaps&) = delete;
    NewBitmaps& operator=(const NewBitmaps&) = delete;
    ~NewBitmaps();
  };
  // Rows not yet in the tree; those still held leave their source nodes'
  // aliases when they go.
  struct NewRows : std::vector<std::unique_ptr<GameNode>> {
    NewRows() = default;
    NewRows(const NewRows&) = delete;
    NewRows& operator=(const NewRows&) = delete;
    ~NewRows();
  };

  // Replaces `entries` with the file's when it can be read.
  static void ReadFile(const char* path, std::list<RecentGameEntry>* entries);
  // The recently-played tree with its root and no rows.
  static std::unique_ptr<GameTreeRecord> MakeTree(GameListManager& manager);
  // A game row of the recently-played tree, showing the game's own bitmap
  // (added to `bitmaps`); not yet among the root's children.
  static std::unique_ptr<GameNode> MakeGameNode(GameListManager& manager, GameTreeRecord& tree, int gameId,
                                                const GameRecord& game, NewBitmaps& bitmaps);
  // Makes a row a copy of the node showing its game in the tree it was
  // started from: that node's data and children, registered as its alias.
  static void CopySource(GameNode* node, GameNode& original, const GameTreeRecord& source);
  // Removes a row and its registration with the node it copies.
  static void RemoveRow(GameNode* node);
  // Removes a row's registration with the node it copies.
  static void LeaveSource(GameNode* node);
  // Writes the first entries to path; false when the file was not replaced.
  bool Write(const std::string& path) const;
  void FreeBitmaps();

  std::list<RecentGameEntry> entries_;  // most recent first
  std::string path_;
  // The game bitmaps loaded for rows; freed once those rows are gone.
  std::vector<HBITMAP> bitmaps_;
};
