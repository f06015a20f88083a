// The frames of a control's skin and which of them shows now. A player is
// filled from an animation resource (or cut from one texture) and moves to
// the next frame when the current one's display time is up.
#pragma once

#include <windows.h>

#include <vector>

namespace VRN {

struct SkinFrame {
  unsigned texture = 0;  // texture pool handle
  RECT region = {};      // the frame's rectangle inside the texture
  int width = 0;         // the frame's own size (the region's)
  int height = 0;
  int offsetX = 0;  // added to the drawing position
  int offsetY = 0;
  int delay = 0;      // display time in milliseconds; 0 stays
  int blendMode = 0;  // 0 none, 1-4 a canvas blend mode
  int alpha = 255;
  void* effect = nullptr;  // sound effect of the frame, when the sound system gives one
};

class AnimationPlayer {
 public:
  void Clear();
  void Add(const SkinFrame& frame);
  int FrameCount() const { return static_cast<int>(frames_.size()); }
  const SkinFrame& Frame(int index) const { return frames_[index]; }
  // The frame shown now, or null when there are none.
  const SkinFrame* Current() const;
  int CurrentIndex() const { return current_; }

  void SetSize(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }

  // Moves on by delta seconds; whether another frame shows now.
  bool Advance(float delta);

 private:
  std::vector<SkinFrame> frames_;
  int current_ = 0;
  float shown_ = 0;  // milliseconds the current frame has been shown
  int width_ = 0;
  int height_ = 0;
};

}  // namespace VRN
