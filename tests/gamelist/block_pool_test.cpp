/*
 * Checks the game-list block pool directly: freed blocks are reused for requests of the same size
 * class, and blocks are 8-byte aligned and do not overlap. Records, rows and RefString texts
 * return their blocks under their own size, and reading then dropping a list leaves
 * PoolBlocksInUse where it started.
 */
#include "gamelist/block_pool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gamelist/game_node.h"
#include "gamelist/ref_string.h"
#include "test_documents.h"

namespace gamelist {
namespace {

// The cases fit 8-byte size classes. 1 and 8 share a class, as do 9 and 16, and 249 and 256. 8 and
// 9, 16 and 24, and 100 and 120 fall in different classes.
TEST(BlockPoolTest, FreedBlockServesTheNextRequestOfItsSizeClass) {
  struct Case {
    size_t freed;
    size_t asked;
    bool same;
  };
  const Case cases[] = {
      {1, 8, true},     {8, 1, true},      {9, 16, true},   {16, 9, true},
      {8, 9, false},    {24, 16, false},   {256, 249, true}, {100, 120, false},
  };
  for (const Case& c : cases) {
    void* freed = PoolAllocate(c.freed);
    // PoolFree is given the size that was asked for, so the block goes back to that size's class.
    PoolFree(freed, c.freed);
    void* next = PoolAllocate(c.asked);
    EXPECT_EQ(c.same, next == freed) << c.freed << " then " << c.asked;
    PoolFree(next, c.asked);
  }
}

TEST(BlockPoolTest, BlocksNeverOverlapAcrossChunks) {
  // Enough blocks of mixed sizes to fill many chunks, small and large.
  const size_t sizes[] = {1, 8, 13, 24, 64, 116, 176, 256, 257, 1000};
  std::vector<std::pair<unsigned char*, size_t>> blocks;
  for (size_t i = 0; i < 20000; ++i) {
    const size_t size = sizes[i % (sizeof sizes / sizeof sizes[0])];
    auto* block = static_cast<unsigned char*>(PoolAllocate(size));
    ASSERT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 8);
    // Each block is filled with the low byte of its index. A block overlapping another would have
    // had its bytes overwritten by a later fill, which the loop below detects.
    std::memset(block, static_cast<int>(i & 0xFF), size);
    blocks.emplace_back(block, size);
  }
  for (size_t i = 0; i < blocks.size(); ++i) {
    for (size_t b = 0; b < blocks[i].second; ++b) {
      ASSERT_EQ(i & 0xFF, blocks[i].first[b]) << "block " << i << " byte " << b;
    }
  }
  for (auto& block : blocks) PoolFree(block.first, block.second);
}

// A record or row deleted through its base class must go back under its own
// size, or a later, larger request would be handed a block too small.
TEST(BlockPoolTest, ObjectsDeletedThroughTheBaseReturnTheirOwnSize) {
  // Deleting the GameRecord through a ContentRecord pointer must free it under sizeof(GameRecord),
  // so the next request of that size gets the same block back.
  std::unique_ptr<ContentRecord> game = std::make_unique<GameRecord>();
  void* gameBlock = game.get();
  game.reset();
  void* again = PoolAllocate(sizeof(GameRecord));
  EXPECT_EQ(gameBlock, again);
  PoolFree(again, sizeof(GameRecord));

  std::unique_ptr<ContentRecord> room = std::make_unique<RoomRecord>();
  void* roomBlock = room.get();
  room.reset();
  again = PoolAllocate(sizeof(RoomRecord));
  EXPECT_EQ(roomBlock, again);
  PoolFree(again, sizeof(RoomRecord));
}

TEST(BlockPoolTest, TextsReturnTheirBlocks) {
  for (size_t length : {1, 7, 8, 100, 247}) {
    void* block;
    {
      RefString text(std::string(length, 'x').c_str());
      // A text's block starts two int32 values before its characters and holds length + 1 bytes
      // after them, so a length of 7 uses 8 + 7 + 1 = 16 bytes.
      block = const_cast<char*>(text.c_str()) - 2 * sizeof(int32_t);
    }
    void* again = PoolAllocate(2 * sizeof(int32_t) + length + 1);
    EXPECT_EQ(block, again) << length;
    PoolFree(again, 2 * sizeof(int32_t) + length + 1);
  }
}

TEST(BlockPoolTest, ReadingAndDroppingAListGivesEveryBlockBack) {
  const size_t before = PoolBlocksInUse();
  {
    GameListManager manager;
    LoadSections(manager,
                 "<Games><g id='1' keyword='ddz' name='斗地主' url='http://x/'/></Games>"
                 "<GameRooms><r id='2' name='新手房' ip='10.0.0.1' port='1' maxplayers='2'"
                 " tablecnt='3' tablechaircnt='4' tablestyle='5' playtype='6'/></GameRooms>"
                 "<GameTrees><t id='1' nodetypeid='1'><b id='3' nodetypeid='3' nodename='休闲'>"
                 "<g id='4' nodetypeid='4' contentid='1'><z id='5' nodetypeid='6' nodename='区'>"
                 "<r id='6' nodetypeid='7' contentid='2'/></z></g></b></t></GameTrees>");
    // Finding room 2 shows that the nested tree and its records were parsed, so the count before
    // the scope ends includes real allocations.
    ASSERT_NE(nullptr, manager.FindContent(NODE_ROOM, 2));
    EXPECT_LT(before, PoolBlocksInUse());
  }
  EXPECT_EQ(before, PoolBlocksInUse());
}

}  // namespace
}  // namespace gamelist
