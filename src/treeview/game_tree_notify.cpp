/*
 * Passes a tree's user action to the host window. One file-wide record is filled and sent
 * synchronously, so the host may read it only while handling the message.
 */
#include "treeview/game_tree_notify.h"

#include <cstddef>

// The host reads the record by these offsets (4 and 8 on 32-bit Windows).
static_assert(offsetof(GameTreeNotify, code) == 0, "code first");
static_assert(offsetof(GameTreeNotify, node) == sizeof(void*), "node pointer-aligned after the code");
static_assert(offsetof(GameTreeNotify, flag) == 2 * sizeof(void*), "flag after the node");

namespace {

GameTreeNotify notifyRecord;

}  // namespace

LRESULT SendGameTreeNotify(HWND notifyWindow, HWND tree, int32_t code, GameNode* node, int32_t flag) {
  // Without a host window nothing is sent, and the record is left untouched.
  if (notifyWindow == nullptr) return 0;
  notifyRecord.code = code;
  notifyRecord.node = node;
  notifyRecord.flag = flag;
  return ::SendMessageA(notifyWindow, WM_GAMETREE_NOTIFY, reinterpret_cast<WPARAM>(::GetParent(tree)),
                        reinterpret_cast<LPARAM>(&notifyRecord));
}
