// The panel as a lobby sees it: three exported functions, objects reached
// through their virtual tables by slot number, records read by byte offset.
// Nothing here comes from the panel's own headers; a lobby is built
// against these numbers alone.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace panel {

// Member functions of the panel's objects: the object in ECX on 32-bit
// Windows, the first argument register on 64-bit Windows.
#if defined(__i386__) || defined(_M_IX86)
#define PANEL_MEMBER_CALL __thiscall
#else
#define PANEL_MEMBER_CALL
#endif

// The exports; none takes arguments.
constexpr const char* EXPORT_INIT = "PanelModelInit";       // -> 1 or 0
constexpr const char* EXPORT_CREATE = "PanelInterfaceCreate";  // -> interface or null
constexpr const char* EXPORT_EXIT = "PanelModelExit";       // -> 1

using InitFunction = int (*)();
using CreateFunction = void* (*)();
using ExitFunction = int (*)();

// Slots of the panel interface.
enum InterfaceSlot : int {
  SLOT_RELEASE = 0,           // ()
  SLOT_CREATE_WINDOW = 1,     // (ignored, parent HWND, ignored, working dir) -> HWND
  SLOT_WINDOW = 2,            // () -> HWND
  SLOT_DESTROY_WINDOW = 3,    // (ignored) -> 1 if a window existed
  SLOT_MOVE = 4,              // (x, y, width, height) -> success
  SLOT_SHOW = 5,              // (flag) -> previous visibility
  SLOT_LOAD_FOR_USER = 11,    // (packed list path) -> 1 or 0
  SLOT_CLEAR = 12,            // ()
  SLOT_SET_ONLINE = 15,       // (count)
  SLOT_GAME_STARTED = 16,     // (game id, tree id)
  SLOT_SET_USER_INFO = 18,    // (UserInfoBlock*)
  SLOT_DATA_MANAGER = 20,     // () -> data manager
};

// Operations of the data manager the lobby calls.
enum ManagerSlot : int {
  MANAGER_SET_USER_ID = 2,  // (user id)
  MANAGER_GET_WEB_URL = 34, // (type) -> text
};

// The user record handed to the panel: 368 bytes, of which the panel reads
// two fields.
constexpr size_t USER_INFO_SIZE = 368;
constexpr size_t USER_INFO_USER_ID = 288;    // int32
constexpr size_t USER_INFO_SHOW_MAIN = 292;  // int32: >= 0 shows the main tree

struct UserInfoBlock {
  unsigned char bytes[USER_INFO_SIZE];
};

// The panel's notification to the lobby window: wParam = the panel window,
// lParam = the record, valid during the send only.
constexpr UINT WM_GAMETREE_NOTIFY = 0x2400;
constexpr int32_t GTN_CLICK = 0x2001;
constexpr int32_t GTN_RCLICK = 0x2002;
constexpr int32_t GTN_DBLCLK = 0x2003;
constexpr int32_t GTN_GAMEHELP = 0x2004;

struct GameTreeNotify {
  int32_t code;
  const void* node;  // a game tree node, may be null
  int32_t flag;      // GTN_CLICK: 1 when the row was collapsed before the click
};

// Node kinds.
constexpr int32_t NODE_ROOT = 1;
constexpr int32_t NODE_BRANCH = 3;
constexpr int32_t NODE_GAME = 4;
constexpr int32_t NODE_WEB = 5;
constexpr int32_t NODE_ZONE = 6;
constexpr int32_t NODE_ROOM = 7;

// Byte offsets of the record fields the lobby reads, 32-bit and 64-bit.
// Text fields are one pointer to GBK characters ending in a zero.
#if defined(_WIN64)
#define PANEL_OFFSET(off32, off64) (off64)
#else
#define PANEL_OFFSET(off32, off64) (off32)
#endif
constexpr size_t NODE_ID = PANEL_OFFSET(4, 8);           // int32
constexpr size_t NODE_KIND = PANEL_OFFSET(8, 12);        // int32
constexpr size_t NODE_CONTENT_ID = PANEL_OFFSET(12, 16); // int32: game or room id
constexpr size_t NODE_CONTENT = PANEL_OFFSET(20, 24);    // content record pointer
constexpr size_t NODE_OWNER = PANEL_OFFSET(28, 40);      // tree record pointer
constexpr size_t NODE_NAME = PANEL_OFFSET(76, 96);       // text
constexpr size_t CONTENT_KEYWORD = PANEL_OFFSET(16, 24); // text
constexpr size_t CONTENT_NAME = PANEL_OFFSET(20, 32);    // text
constexpr size_t TREE_ID = PANEL_OFFSET(12, 24);         // int32
#undef PANEL_OFFSET

// Label of a row without a node name or content.
constexpr const char* PLAIN_NODE_LABEL = "普通树结点";

template <typename Field>
Field ReadField(const void* record, size_t offset) {
  Field value;
  std::memcpy(&value, static_cast<const char*>(record) + offset, sizeof value);
  return value;
}

// Calls virtual slot `slot` of a panel object.
template <typename Result, typename... Args>
Result CallSlot(void* object, int slot, Args... args) {
  using Function = Result(PANEL_MEMBER_CALL*)(void*, Args...);
  void** table = *static_cast<void***>(object);
  return reinterpret_cast<Function>(table[slot])(object, args...);
}

}  // namespace panel
