// The engine's lightweight user-interface controls: a tree of controls
// drawn by their framework window onto its canvas. Every control has a
// property object (name, position, size, display and life-cycle bits,
// parent, window, skin) and owns its children. What a kind of control does
// differently it does in the virtual hooks below, which the panel's own
// controls override.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/animation_player.h"
#include "engine/framework_window.h"

namespace VRN {

// Display bits.
constexpr uint32_t CONTROL_SHOWN = 0x01;
constexpr uint32_t CONTROL_DRAGGABLE = 0x04;  // only together with life-cycle bit 0x40
constexpr uint32_t CONTROL_STRETCH = 0x20;    // the skin frame is stretched to the control's size

// Life-cycle bits.
constexpr uint32_t CONTROL_CREATED = 0x01;
constexpr uint32_t CONTROL_ATTACHED = 0x02;  // drawing resources prepared
constexpr uint32_t CONTROL_HAS_PARENT = 0x08;
constexpr uint32_t CONTROL_MOVING = 0x40;
constexpr uint32_t CONTROL_RESIZING = 0x80;

// SetPosition: the coordinate keeps its current value.
constexpr int KEEP_COORDINATE = static_cast<int>(0x80000000u);

// The longest control name.
constexpr int CONTROL_NAME_LENGTH = 259;

struct ControlProperties {
  char name[CONTROL_NAME_LENGTH + 1] = "";
  int x = 0;  // relative to the parent
  int y = 0;
  int absoluteX = 0;  // in the framework window
  int absoluteY = 0;
  int width = 0;
  int height = 0;
  uint32_t display = 0;
  uint32_t lifeCycle = 0;
  class Control* parent = nullptr;
  FrameworkWindow* window = nullptr;
  std::unique_ptr<AnimationPlayer> skin;
};

class Control : public WindowContent {
 public:
  // Makes the property object; when it cannot be made the process ends
  // with the engine's fatal box.
  Control();
  // Destroys the children with it and leaves its parent.
  ~Control() override;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // Names the control and gives it its size (0 becomes 1). Fails when it
  // was created already, the name is missing or empty, or a size is
  // negative. The two further values are not used.
  int Create(const char* name, int width, int height, int reserved1 = 0, int reserved2 = 0);

  // Adds child at (x, y): it joins this control's window, is attached
  // (OnCreate, then OnSizeChanged and OnShow) and is owned by this control
  // from then on. Fails for a missing child, this control itself, one of
  // its ancestors, a child it already has or one that has another parent,
  // when OnAddChild refuses and when the child's OnCreate fails (the
  // caller keeps the child then).
  int AddChild(Control* child, int x, int y);

  // Each returns the previous flag.
  bool SetShown(bool shown);
  bool SetDraggable(bool draggable);
  bool SetStretch(bool stretch);

  // The skin: frames first ... first + count - 1 of the animation resource
  // called animation (count 0, or more than there are: all of them). With
  // resize the control takes the skin's size. Fails, after one log line,
  // when the animation, its frames or a frame's texture is missing.
  int SetSkin(const char* animation, int first, int count, bool resize);
  // A one-frame skin: the rectangle (x, y, width, height) of a texture
  // resource; width and height 0 take the texture's own size.
  int SetSkinFromTexture(const char* texture, int x, int y, int width, int height, bool resize = false);

  // Moves the control relative to its parent; KEEP_COORDINATE keeps a
  // coordinate. Refused while a move of this control is in progress and
  // when OnMoveRequest refuses.
  int SetPosition(int x, int y);
  // Sizes the control; a value of 0 or less keeps that dimension. Refused
  // while a resize of this control is in progress and when OnSizeRequest
  // refuses.
  int SetSize(int width, int height);

  // The absolute position in the framework window.
  POINT GetPosition() const;
  RECT Rect() const;  // absolute
  bool HitTest(int px, int py) const;

  // Makes this control its window's current frame; the previous one (null
  // when there was none or the control has no window).
  Control* MakeCurrentFrame();

  const char* Name() const { return properties_->name; }
  int X() const { return properties_->x; }
  int Y() const { return properties_->y; }
  int Width() const { return properties_->width; }
  int Height() const { return properties_->height; }
  uint32_t DisplayBits() const { return properties_->display; }
  uint32_t LifeCycleBits() const { return properties_->lifeCycle; }
  bool IsShown() const { return (properties_->display & CONTROL_SHOWN) != 0; }
  Control* Parent() const { return properties_->parent; }
  FrameworkWindow* Window() const { return properties_->window; }
  const AnimationPlayer* Skin() const { return properties_->skin.get(); }
  const std::vector<Control*>& Children() const { return children_; }

  // Asks the window to draw the control's rectangle again.
  void RequestRepaint();

  // WindowContent: a window's root control follows the client size,
  // updates its tree and draws it.
  void SizeTo(int width, int height) override;
  void Update(float delta) override;
  void Draw(Canvas& canvas) override;

 protected:
  // Hooks.

  // Whether child may be added; the base agrees.
  virtual bool OnAddChild(Control* child);
  // The control is being attached with its current size; false keeps it
  // out of the tree. The base succeeds.
  virtual bool OnCreate(int width, int height);
  virtual void OnShow(bool shown);
  // A move to (x, y) is asked for; the hook may change the values, or
  // refuse with false. The base agrees.
  virtual bool OnMoveRequest(int& x, int& y);
  virtual void OnMoved(int x, int y);
  // Likewise for a size.
  virtual bool OnSizeRequest(int& width, int& height);
  virtual void OnSizeChanged(int width, int height);
  // Prepares what drawing needs once the control is in a window.
  virtual void PrepareDrawing();
  // Advances the control's own state by delta seconds.
  virtual void UpdateSelf(float delta);
  // Draws the control itself (its children come after); the canvas is
  // clipped to the control, its parent and the window. The base draws the
  // skin.
  virtual void DrawSelf(Canvas& canvas);

  // Draws the skin's current frame at the control's position plus the
  // frame's offsets, stretched to the control with CONTROL_STRETCH.
  void DrawSkin(Canvas& canvas);
  // Draws the texture region of frame into rect with the frame's blend mode and alpha.
  static void DrawFrame(Canvas& canvas, const SkinFrame& frame, const RECT& rect);

 private:
  friend class WindowRoot;

  bool IsAncestorOf(const Control* control) const;
  // Sets or clears one display bit; whether it was set before.
  bool SetDisplayBit(uint32_t bit, bool on);
  void JoinWindow(FrameworkWindow* window);
  bool Attach();
  void PlaceTree();
  void DrawTree(Canvas& canvas, const RECT& parentClip);
  void RepaintRect(const RECT& rect);

  std::unique_ptr<ControlProperties> properties_;
  std::vector<Control*> children_;
};

}  // namespace VRN
