// The one frame that fills the panel window: the skinned background, the
// header line with the number of players online, and the tree page with
// the game trees. It keeps the host's user record for the tree page.
#pragma once

#include "engine/control.h"
#include "engine/style_control.h"
#include "engine/text_control.h"
#include "shell/user_info_block.h"

class GameTreePage;

// The frame's name in the engine control tree.
constexpr const char* PANEL_FRAME_NAME = "游戏列表框架";

// The panel's background: a style control made only with the creation
// kinds 3 and 9, from a style, at the size of the style's image.
class PanelBackground : public VRN::StyleControl {
 public:
  int CreateWithKind(const char* name, const char* style, int kind);
};

class GameListFrame : public VRN::Control {
 public:
  GameListFrame();
  // Forgets the user record before the controls go.
  ~GameListFrame() override;

  // The header reads "同时在线人数：<count>人".
  void SetOnlineCount(int count);
  // The copy of the host's user record.
  UserInfoBlock& UserInfo() { return userInfo_; }
  // The tree page shows the loaded list for the stored user; 0 without it.
  int ShowList();
  // The tree page rebuilds its recently-played branch.
  void RebuildFavorites();
  // The tree page removes every item of its trees.
  void Clear();
  // Both game trees redraw at once.
  void RepaintNow();

  const VRN::TextControl* Header() const { return header_; }

 protected:
  // Makes this frame current and builds its children; the size it is given
  // is ignored (the first size change follows).
  bool OnCreate(int width, int height) override;
  // Lays the children out over width x height.
  void OnSizeChanged(int width, int height) override;

 private:
  // The children, owned by the control tree.
  PanelBackground* background_ = nullptr;
  VRN::TextControl* header_ = nullptr;
  GameTreePage* treePage_ = nullptr;
  UserInfoBlock userInfo_ = {};
};
