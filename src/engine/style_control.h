// A control that paints a skin made of pieces: the frames of one animation
// resource, each one piece of a frame stretched to the control's size.
// With 2, 3, 4, 8 or 9 frames the pieces are laid out as caps, corners and
// edges (see Draw); with any other number the current frame is drawn as
// any control's skin.
#pragma once

#include "engine/control.h"

namespace VRN {

class StyleControl : public Control {
 public:
  using Control::Create;
  // Creates the control and takes its skin from the animation resource
  // style; with width and height 0 the control takes the skin's size.
  int Create(const char* name, const char* style, int width, int height);

  // false: the pieces run left to right (the default); true: top to bottom.
  // Only the 2- and 3-piece layouts have a direction. Returns the previous flag.
  bool SetVertical(bool vertical);
  bool IsVertical() const { return vertical_; }

 protected:
  void DrawSelf(Canvas& canvas) override;

 private:
  bool vertical_ = false;
};

}  // namespace VRN
