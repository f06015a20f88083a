// What the game trees tell the host window: one private message per user
// action on a row, with a record naming the action, the row's node and a
// flag. The host decides what each action means.
#pragma once

#include <windows.h>

#include <cstdint>

class GameNode;

// Sent to the host window; wParam is the game tree's parent window, lParam
// the address of the GameTreeNotify record.
constexpr UINT WM_GAMETREE_NOTIFY = 0x2400;

// Notification codes.
constexpr int32_t GTN_CLICK = 0x2001;     // left button pressed on a row
constexpr int32_t GTN_RCLICK = 0x2002;    // right button pressed on a row
constexpr int32_t GTN_DBLCLK = 0x2003;    // row double-clicked
constexpr int32_t GTN_GAMEHELP = 0x2004;  // "查看游戏帮助" chosen in the row menu

// The record passed with WM_GAMETREE_NOTIFY. One record serves every tree;
// it is valid only while the message is being sent.
struct GameTreeNotify {
  int32_t code;    // GTN_*
  GameNode* node;  // the row's node; null for a row without one
  int32_t flag;    // GTN_CLICK: 1 when the row was collapsed before the click; else 0
};

// Fills the shared record and sends it to notifyWindow on behalf of tree;
// returns the host's answer (0 without a notify window).
LRESULT SendGameTreeNotify(HWND notifyWindow, HWND tree, int32_t code, GameNode* node, int32_t flag);
