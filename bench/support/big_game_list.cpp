/*
 * Builds a game-list XML text whose category tree holds exactly the requested number of nodes, and
 * writes byte strings to files. The game, room and tree sections grow side by side as each game is
 * laid out, and are joined under one root at the end, with a game record for every game node and a
 * room record for every room node.
 */
#include "big_game_list.h"

#include <windows.h>

namespace {

constexpr int GAMES_PER_BRANCH = 50;

}  // namespace

std::string MakeGameList(int nodes) {
  std::string games = "<Games>";
  std::string rooms = "<GameRooms>";
  std::string tree = "<GameTrees><tree id='1' nodetypeid='1' nodename='游戏大厅'>";
  int written = 0;
  // written counts branch, game, zone and room nodes but not the tree element, and every increment
  // is checked, so the count stops at nodes exactly; for nodes = 10: branch 1, game 2, zone 3,
  // rooms 4 and 5, the next game 6 to 9, and a third game 10 that gets no zone.
  for (int game = 0; written < nodes; ++game) {
    if (game % GAMES_PER_BRANCH == 0) {
      if (game > 0) tree += "</branch>";
      tree += "<branch id='" + std::to_string(100000000 + game) +
              "' nodetypeid='3' nodename='休闲游戏'>";
      if (++written == nodes) break;
    }
    const std::string id = std::to_string(game + 1);
    games += "<g id='" + id + "' keyword='game" + id + "' name='游戏" + id +
             "' url='http://example.com/" + id + "' config='c' md5='0123456789abcdef'/>";
    tree += "<game id='" + id + "' nodetypeid='4' contentid='" + id + "'>";
    if (++written < nodes) {
      tree += "<zone id='" + std::to_string(200000000 + game) +
              "' nodetypeid='6' nodename='新手区'>";
      ++written;
      for (int room = 0; room < 2 && written < nodes; ++room, ++written) {
        const std::string roomId = std::to_string(game * 2 + room + 1);
        rooms += "<r id='" + roomId + "' name='房间" + roomId +
                 "' ip='10.0.0.1' port='5000' maxplayers='300' tablecnt='50'"
                 " tablechaircnt='4' tablestyle='1' playtype='2' svrid='7'/>";
        tree += "<room id='" + std::to_string(300000000 + game * 2 + room) +
                "' nodetypeid='7' contentid='" + roomId + "'/>";
      }
      tree += "</zone>";
    }
    tree += "</game>";
  }
  tree += "</branch></tree></GameTrees>";
  return "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<GameList>" + games + "</Games>" +
         rooms + "</GameRooms>" + tree + "</GameList>";
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // A short write fails the call as well as an error from WriteFile.
  const bool ok =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
      written == bytes.size();
  CloseHandle(file);
  return ok;
}
