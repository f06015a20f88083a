// The user record that the host hands to the panel. The panel keeps a copy
// of all of it and reads two fields; the rest is the host's.
#pragma once

#include <cstddef>
#include <cstdint>

struct UserInfoBlock {
  uint8_t hostData[288];
  int32_t userId;        // names the per-user folder "Users\<id>"
  int32_t mainTreeRoot;  // 0 or greater: the main tree shows its root branch
  uint8_t moreHostData[72];
};

static_assert(sizeof(UserInfoBlock) == 368, "the host's user record is 368 bytes");
static_assert(offsetof(UserInfoBlock, userId) == 288, "user id at byte 288");
static_assert(offsetof(UserInfoBlock, mainTreeRoot) == 292, "main-tree switch at byte 292");
