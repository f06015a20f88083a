// Draws the sample engine skin's background and writes it with the
// animation script that cuts it into the nine pieces of the style
// "Default.TreeStyle":
//
//   make_skin OUTDIR   writes OUTDIR/TreeStyle.tga and OUTDIR/TreeStyle.xml
//
// The background is a light panel with a rounded grey rim and a header band
// as high as the panel's header line (the tree page starts 27 pixels down).
// It runs on the build machine and needs only the C++ standard library; the
// image is an uncompressed 32-bit TGA, which the engine reads like any other
// texture, so no image library is needed here.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host_files.h"

namespace {

// The drawing: 5-pixel rims on the left, right and bottom around a one-pixel
// middle that the style stretches, under a 27-pixel header band.
constexpr int kSide = 5;
constexpr int kHeader = 27;
constexpr int kBottom = 5;
constexpr int kWidth = kSide + 1 + kSide;
constexpr int kHeight = kHeader + 1 + kBottom;
constexpr float kRadius = 4.0f;

struct Color {
  float r, g, b;
};

constexpr Color Rgb(uint32_t rgb) {
  return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f};
}

const Color kRim = Rgb(0xBCC8D1);
const Color kHeaderTop = Rgb(0xFFFFFF);
const Color kHeaderBottom = Rgb(0xEDF2F6);
const Color kHeaderLine = Rgb(0xD5DEE5);
const Color kBody = Rgb(0xF9FAFB);

bool InRoundRect(float x, float y, float x0, float y0, float x1, float y1, float radius) {
  if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
  const float dx = std::max({x0 + radius - x, 0.0f, x - (x1 - radius)});
  const float dy = std::max({y0 + radius - y, 0.0f, y - (y1 - radius)});
  return dx * dx + dy * dy <= radius * radius;
}

// The colour inside the rim at height y.
Color Fill(float y) {
  if (y < kHeader - 1) {
    const float t = (y - 1) / (kHeader - 2);
    return {kHeaderTop.r + (kHeaderBottom.r - kHeaderTop.r) * t, kHeaderTop.g + (kHeaderBottom.g - kHeaderTop.g) * t,
            kHeaderTop.b + (kHeaderBottom.b - kHeaderTop.b) * t};
  }
  return y < kHeader ? kHeaderLine : kBody;
}

// Straight B, G, R, A bytes, top row first; each pixel averages 8 x 8
// samples so the round corners are smooth.
std::vector<uint8_t> Draw() {
  constexpr int kSamples = 8;
  std::vector<uint8_t> bgra;
  for (int py = 0; py < kHeight; ++py) {
    for (int px = 0; px < kWidth; ++px) {
      float r = 0, g = 0, b = 0;
      int inside = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const float x = px + (sx + 0.5f) / kSamples;
          const float y = py + (sy + 0.5f) / kSamples;
          if (!InRoundRect(x, y, 0, 0, kWidth, kHeight, kRadius)) continue;
          const bool rim = !InRoundRect(x, y, 1, 1, kWidth - 1, kHeight - 1, kRadius - 1);
          const Color c = rim ? kRim : Fill(y);
          r += c.r;
          g += c.g;
          b += c.b;
          ++inside;
        }
      }
      auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
      const float n = inside > 0 ? inside : 1;
      bgra.insert(bgra.end(), {byte(b / n), byte(g / n), byte(r / n),
                               byte(static_cast<float>(inside) / (kSamples * kSamples))});
    }
  }
  return bgra;
}

// An uncompressed true-colour TGA: no image id, no colour map, 32 bits with
// 8 of alpha, top row first.
std::vector<uint8_t> EncodeTga(const std::vector<uint8_t>& bgra) {
  std::vector<uint8_t> file = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                               kWidth & 0xFF, kWidth >> 8, kHeight & 0xFF, kHeight >> 8, 32, 0x28};
  file.insert(file.end(), bgra.begin(), bgra.end());
  return file;
}

struct Piece {
  const char* keyword;
  int x, y, width, height;
};

// In the order the style control takes them.
const Piece kPieces[] = {
    {"TopLeft", 0, 0, kSide, kHeader},
    {"Top", kSide, 0, 1, kHeader},
    {"TopRight", kSide + 1, 0, kSide, kHeader},
    {"Left", 0, kHeader, kSide, 1},
    {"Center", kSide, kHeader, 1, 1},
    {"Right", kSide + 1, kHeader, kSide, 1},
    {"BottomLeft", 0, kHeader + 1, kSide, kBottom},
    {"Bottom", kSide, kHeader + 1, 1, kBottom},
    {"BottomRight", kSide + 1, kHeader + 1, kSide, kBottom},
};

std::string AnimationScript() {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n"
      "<!-- The panel's background: nine pieces of TreeStyle.tga. -->\n"
      "<animation size=\"0, 0\" clip=\"0\">\n";
  for (const Piece& p : kPieces) {
    char line[240];
    std::snprintf(line, sizeof line,
                  "  <aniframe keyword=\"%s\" texture=\"Default.TreeStyleImage\" rectangle=\"%d, %d, %d, %d\" "
                  "alpha=\"255\" delaytime=\"0\" offset=\"0, 0\" method=\"0\"/>\n",
                  p.keyword, p.x, p.y, p.width, p.height);
    xml += line;
  }
  xml += "</animation>\n";
  return xml;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_skin OUTDIR\n");
    return 2;
  }
  const std::string out = argv[1];
  const std::vector<uint8_t> tga = EncodeTga(Draw());
  const std::string script = AnimationScript();
  if (!MakeDirs(out) || !WriteFile(out + "/TreeStyle.tga", tga.data(), tga.size()) ||
      !WriteFile(out + "/TreeStyle.xml", script.data(), script.size())) {
    std::fprintf(stderr, "make_skin: cannot write the skin into %s\n", out.c_str());
    return 1;
  }
  return 0;
}
