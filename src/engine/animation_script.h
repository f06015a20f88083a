// Animations in their script form: an XML document whose `animation`
// element holds one `aniframe` element per frame. Each frame is a rectangle
// of a texture resource, drawn with an offset, an alpha, a blend mode and a
// display time, optionally with a sound effect. Skins use animations for
// multi-piece backgrounds: a style control takes one piece per frame.
//
//   <animation size="64, 32" clip="0">
//     <aniframe texture="Default.Frame" rectangle="0, 0, 8, 8" alpha="255"
//               delaytime="100" offset="0, 0" method="0"/>
//   </animation>
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace VRN {

class XmlParser;

// The first bytes of an animation in the packed form, which this engine
// recognises and does not build.
constexpr unsigned char PACKED_ANIMATION_SIGNATURE[4] = {0x89, 0x41, 0x4E, 0x49};

struct AnimationFrame {
  std::string keyword;  // optional label; empty when absent or not a valid name
  int delay = 0;        // display time
  int method = 0;       // blend mode: 0 none, 1-4 one of the canvas's four
  int offsetX = 0;      // added to the drawing position
  int offsetY = 0;
  std::string texture;  // qualified texture resource name, or empty
  int alpha = 0;        // 0-255
  int x = 0;            // the frame's rectangle inside the texture
  int y = 0;
  int width = 0;
  int height = 0;
  std::string effect;  // qualified sound effect resource name, or empty
};

struct Animation {
  int width = 0;   // 0: the first frame's width
  int height = 0;  // 0: the first frame's height
  int clip = 0;    // non-zero: drawing is limited to the animation's size
  std::vector<AnimationFrame> frames;
};

// Builds an animation from a script with parser (the resource manager's).
// With size 0, source is the path of a script file on disk; otherwise it is
// the script text, size bytes long. resourceName only names the animation
// in log lines. Null, after one log line, when there is no parser or no
// source, the script does not parse, its first element is not `animation`
// or it has no `aniframe`.
std::unique_ptr<Animation> LoadAnimationScript(XmlParser* parser, const char* resourceName,
                                               const void* source, unsigned long size);

}  // namespace VRN
