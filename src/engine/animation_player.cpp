/*
 * Holds a skin's frames and steps the shown one forward as time passes; Clear resets index,
 * elapsed time and size together, and Advance carries leftover milliseconds into the next frame.
 */
#include "engine/animation_player.h"

namespace VRN {

void AnimationPlayer::Clear() {
  frames_.clear();
  current_ = 0;
  shown_ = 0;
  width_ = 0;
  height_ = 0;
}

void AnimationPlayer::Add(const SkinFrame& frame) { frames_.push_back(frame); }

const SkinFrame* AnimationPlayer::Current() const {
  return frames_.empty() ? nullptr : &frames_[current_];
}

void AnimationPlayer::SetSize(int width, int height) {
  width_ = width;
  height_ = height;
}

bool AnimationPlayer::Advance(float delta) {
  if (frames_.size() < 2) return false;
  // Seconds become milliseconds: with frames of 100 ms and 250 ms shown, two frames pass and 50 ms
  // remain.
  shown_ += delta * 1000.0f;
  const int before = current_;
  // At most one round per call: a frame without display time stops the play.
  for (size_t steps = 0; steps < frames_.size(); ++steps) {
    const int delay = frames_[current_].delay;
    if (delay <= 0 || shown_ < static_cast<float>(delay)) break;
    shown_ -= static_cast<float>(delay);
    current_ = (current_ + 1) % static_cast<int>(frames_.size());
  }
  return current_ != before;
}

}  // namespace VRN
