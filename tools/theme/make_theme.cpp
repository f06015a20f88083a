// Draws the sample theme's skin atlases and writes them beside their atlas
// XML files:
//
//   make_theme OUTDIR   writes OUTDIR/GameList/TreeView.{xml,png} and
//                       OUTDIR/GameRoom/TipBackground.{xml,png}
//
// It runs on the build machine and needs only the C++ standard library, so
// it carries its own small PNG writer (zlib stored blocks). Pieces that the
// view stretches are cut from one drawing, so the slices always join.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "host_files.h"

namespace {

// ---------------------------------------------------------------- drawing

// Straight (not premultiplied) colour, channels 0 to 1.
struct Color {
  float r, g, b, a;
};

Color Rgb(uint32_t rgb, float alpha = 1.0f) {
  return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, alpha};
}

Color Mix(Color from, Color to, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
          from.a + (to.a - from.a) * t};
}

using Shape = std::function<bool(float x, float y)>;
using Paint = std::function<Color(float x, float y)>;

Paint Solid(Color color) {
  return [color](float, float) { return color; };
}

// Vertical gradient from y0 (top colour) to y1 (bottom colour).
Paint Vertical(Color top, Color bottom, float y0, float y1) {
  return [=](float, float y) { return Mix(top, bottom, (y - y0) / (y1 - y0)); };
}

// Horizontal gradient from x0 (left colour) to x1 (right colour).
Paint Horizontal(Color left, Color right, float x0, float x1) {
  return [=](float x, float) { return Mix(left, right, (x - x0) / (x1 - x0)); };
}

Shape Rect(float x0, float y0, float x1, float y1) {
  return [=](float x, float y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
}

Shape RoundRect(float x0, float y0, float x1, float y1, float radius) {
  return [=](float x, float y) {
    if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
    float dx = std::max({x0 + radius - x, 0.0f, x - (x1 - radius)});
    float dy = std::max({y0 + radius - y, 0.0f, y - (y1 - radius)});
    return dx * dx + dy * dy <= radius * radius;
  };
}

// The band between a rounded rectangle and the same one inset by `width`.
Shape RoundFrame(float x0, float y0, float x1, float y1, float radius, float width) {
  Shape outer = RoundRect(x0, y0, x1, y1, radius);
  Shape inner = RoundRect(x0 + width, y0 + width, x1 - width, y1 - width, std::max(radius - width, 0.0f));
  return [=](float x, float y) { return outer(x, y) && !inner(x, y); };
}

struct Point {
  float x, y;
};

// A convex polygon with its corners in clockwise order (y grows downwards).
Shape Polygon(std::vector<Point> corners) {
  return [corners](float x, float y) {
    for (size_t i = 0; i < corners.size(); ++i) {
      Point a = corners[i];
      Point b = corners[(i + 1) % corners.size()];
      if ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x) < 0) return false;
    }
    return true;
  };
}

// A stroke of the given width along the segment a-b, with round ends.
Shape Stroke(Point a, Point b, float width) {
  return [=](float x, float y) {
    float vx = b.x - a.x, vy = b.y - a.y;
    float t = std::clamp(((x - a.x) * vx + (y - a.y) * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
    float dx = x - (a.x + vx * t), dy = y - (a.y + vy * t);
    return dx * dx + dy * dy <= width * width / 4;
  };
}

Shape Either(Shape first, Shape second) {
  return [=](float x, float y) { return first(x, y) || second(x, y); };
}

// Premultiplied RGBA pixels.
class Canvas {
 public:
  Canvas(int width, int height) : width_(width), height_(height), pixels_(width * height * 4, 0.0f) {}

  int Width() const { return width_; }
  int Height() const { return height_; }

  // Composites the paint over every pixel in proportion to how much of the
  // pixel the shape covers (8x8 samples per pixel).
  void Fill(const Shape& shape, const Paint& paint) {
    constexpr int kSamples = 8;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        int inside = 0;
        for (int sy = 0; sy < kSamples; ++sy) {
          for (int sx = 0; sx < kSamples; ++sx) {
            if (shape(x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples)) ++inside;
          }
        }
        if (inside == 0) continue;
        Color color = paint(x + 0.5f, y + 0.5f);
        float alpha = color.a * inside / (kSamples * kSamples);
        float* p = &pixels_[(y * width_ + x) * 4];
        p[0] = color.r * alpha + p[0] * (1 - alpha);
        p[1] = color.g * alpha + p[1] * (1 - alpha);
        p[2] = color.b * alpha + p[2] * (1 - alpha);
        p[3] = alpha + p[3] * (1 - alpha);
      }
    }
  }

  // A copy of the rectangle (x, y, width, height).
  Canvas Crop(int x, int y, int width, int height) const {
    Canvas piece(width, height);
    for (int r = 0; r < height; ++r) {
      std::copy_n(&pixels_[((y + r) * width_ + x) * 4], width * 4, &piece.pixels_[r * width * 4]);
    }
    return piece;
  }

  // Copies another canvas to (x, y).
  void Place(const Canvas& piece, int x, int y) {
    for (int r = 0; r < piece.height_; ++r) {
      std::copy_n(&piece.pixels_[r * piece.width_ * 4], piece.width_ * 4, &pixels_[((y + r) * width_ + x) * 4]);
    }
  }

  // Straight 8-bit RGBA, top row first.
  std::vector<uint8_t> Rgba() const {
    std::vector<uint8_t> bytes(pixels_.size());
    for (size_t i = 0; i < pixels_.size(); i += 4) {
      float alpha = pixels_[i + 3];
      uint8_t a = static_cast<uint8_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255));
      for (int c = 0; c < 3; ++c) {
        float value = a == 0 ? 0.0f : pixels_[i + c] / alpha;
        bytes[i + c] = a == 0 ? 0 : static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255));
      }
      bytes[i + 3] = a;
    }
    return bytes;
  }

 private:
  int width_;
  int height_;
  std::vector<float> pixels_;
};

// ---------------------------------------------------------------- PNG

uint32_t Crc32(const uint8_t* data, size_t length, uint32_t crc = 0) {
  static const std::vector<uint32_t> table = [] {
    std::vector<uint32_t> t(256);
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (size_t i = 0; i < length; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  PutBigEndian(out, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  PutBigEndian(out, Crc32(body.data(), body.size()));
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::vector<uint8_t> ZlibStored(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out = {0x78, 0x01};
  size_t offset = 0;
  do {
    size_t length = std::min<size_t>(data.size() - offset, 65535);
    bool last = offset + length == data.size();
    out.push_back(last ? 1 : 0);
    out.push_back(length & 0xFF);
    out.push_back(length >> 8);
    out.push_back(~length & 0xFF);
    out.push_back((~length >> 8) & 0xFF);
    out.insert(out.end(), data.begin() + offset, data.begin() + offset + length);
    offset += length;
  } while (offset < data.size());
  uint32_t a = 1, b = 0;
  for (uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  PutBigEndian(out, (b << 16) | a);
  return out;
}

// An 8-bit RGBA PNG file of the canvas.
std::vector<uint8_t> EncodePng(const Canvas& canvas) {
  std::vector<uint8_t> rgba = canvas.Rgba();
  std::vector<uint8_t> scanlines;
  size_t rowBytes = canvas.Width() * 4;
  for (int r = 0; r < canvas.Height(); ++r) {
    scanlines.push_back(0);  // filter: none
    scanlines.insert(scanlines.end(), rgba.begin() + r * rowBytes, rgba.begin() + (r + 1) * rowBytes);
  }
  std::vector<uint8_t> header;
  PutBigEndian(header, canvas.Width());
  PutBigEndian(header, canvas.Height());
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace

  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PutChunk(file, "IHDR", header);
  PutChunk(file, "IDAT", ZlibStored(scanlines));
  PutChunk(file, "IEND", {});
  return file;
}

// ---------------------------------------------------------------- atlases

struct Piece {
  std::string name;
  Canvas image;
  bool newShelf = false;  // starts a new shelf of the atlas
  int x = 0;
  int y = 0;
};

// Shelf packing, one pixel apart, in the order given.
Canvas Pack(std::vector<Piece>& pieces, int width) {
  int x = 0, y = 0, shelf = 0;
  for (Piece& piece : pieces) {
    if (x > 0 && (piece.newShelf || x + piece.image.Width() > width)) {
      x = 0;
      y += shelf + 1;
      shelf = 0;
    }
    piece.x = x;
    piece.y = y;
    x += piece.image.Width() + 1;
    shelf = std::max(shelf, piece.image.Height());
  }
  Canvas atlas(width, y + shelf);
  for (const Piece& piece : pieces) atlas.Place(piece.image, piece.x, piece.y);
  return atlas;
}

std::string AtlasXml(const std::string& name, const std::string& imageFile, const std::vector<Piece>& pieces) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n";
  xml += "<ImageSet Name=\"" + name + "\" Imagefile=\"" + imageFile + "\" RelativePath=\"1\">\n";
  for (const Piece& piece : pieces) {
    char line[200];
    std::snprintf(line, sizeof line, "  <Image Name=\"%s\" XPos=\"%d\" YPos=\"%d\" Width=\"%d\" Height=\"%d\"/>\n",
                  piece.name.c_str(), piece.x, piece.y, piece.image.Width(), piece.image.Height());
    xml += line;
  }
  xml += "</ImageSet>\n";
  return xml;
}

// The theme's colours: cool greys and the blue of the branch labels.
const Color kAccent = Rgb(0x1288BA);
const Color kGlyph = Rgb(0x7D8B96);

// Row backgrounds are 22 pixels high like the rows, and stretched sideways
// only, so they vary from top to bottom alone.
Canvas RowBackground(Color top, Color bottom, Color topLine, Color bottomLine) {
  Canvas c(8, 22);
  c.Fill(Rect(0, 0, 8, 22), Vertical(top, bottom, 0, 22));
  c.Fill(Rect(0, 0, 8, 1), Solid(topLine));
  c.Fill(Rect(0, 21, 8, 22), Solid(bottomLine));
  return c;
}

Canvas Flat(Color color) {
  Canvas c(8, 22);
  c.Fill(Rect(0, 0, 8, 22), Solid(color));
  return c;
}

// Chevrons like the scroll bar's arrows: collapsed rows point right in
// grey, expanded rows point down in the accent blue.
Canvas CollapseGlyph() {
  Canvas c(9, 9);
  c.Fill(Either(Stroke({3.0f, 1.5f}, {6.0f, 4.5f}, 1.7f), Stroke({6.0f, 4.5f}, {3.0f, 7.5f}, 1.7f)), Solid(kGlyph));
  return c;
}

Canvas ExpandGlyph() {
  Canvas c(9, 9);
  c.Fill(Either(Stroke({1.5f, 3.0f}, {4.5f, 6.0f}, 1.7f), Stroke({4.5f, 6.0f}, {7.5f, 3.0f}, 1.7f)), Solid(kAccent));
  return c;
}

// The badge arrow of a room row: 12 high, drawn 5 pixels below the row top.
Canvas BadgeArrow() {
  Canvas c(8, 12);
  c.Fill(Polygon({{1.0f, 1.0f}, {7.5f, 6.0f}, {1.0f, 11.0f}}), Vertical(Rgb(0xFFA53D), Rgb(0xE5730B), 1, 11));
  return c;
}

Canvas Box() {
  Canvas c(12, 12);
  c.Fill(RoundRect(0.5f, 0.5f, 11.5f, 11.5f, 2.5f), Vertical(Rgb(0xFFFFFF), Rgb(0xEDF1F4), 0, 12));
  c.Fill(RoundFrame(0.5f, 0.5f, 11.5f, 11.5f, 2.5f, 1.0f), Solid(Rgb(0x9AA6AF)));
  return c;
}

// Scroll bar pieces are 17 pixels wide; the arrows 17 high, which the bar
// takes as the arrow height.
struct ButtonLook {
  Color fillTop, fillBottom, border, glyph;
};

const ButtonLook kNormal = {Rgb(0xF7F9FA), Rgb(0xE8ECEF), Rgb(0xC9D1D7), Rgb(0x6E7C87)};
const ButtonLook kHover = {Rgb(0xF0F8FC), Rgb(0xD8ECF7), Rgb(0x8FC6E2), kAccent};
const ButtonLook kDown = {Rgb(0xD3E9F5), Rgb(0xBCDDEF), Rgb(0x5FA9D1), Rgb(0x0D6A92)};

const Color kTrack = Rgb(0xF2F4F6);
const Color kTrackEdge = Rgb(0xE0E5E9);

void TrackBackground(Canvas& c) {
  c.Fill(Rect(0, 0, 17, c.Height()), Solid(kTrack));
  c.Fill(Rect(0, 0, 1, c.Height()), Solid(kTrackEdge));
}

Canvas ArrowButton(const ButtonLook& look, bool up) {
  Canvas c(17, 17);
  TrackBackground(c);
  c.Fill(RoundRect(2, 1, 16, 16, 3), Vertical(look.fillTop, look.fillBottom, 1, 16));
  c.Fill(RoundFrame(2, 1, 16, 16, 3, 1), Solid(look.border));
  float tip = up ? 6.5f : 10.5f;
  float base = up ? 10.5f : 6.5f;
  c.Fill(Either(Stroke({5.5f, base}, {9.0f, tip}, 1.6f), Stroke({9.0f, tip}, {12.5f, base}, 1.6f)), Solid(look.glyph));
  return c;
}

// The thumb: one rounded bar cut into top cap, middle and bottom cap. Its
// shading runs across the bar, so the stretched middle keeps it.
struct ThumbLook {
  Color left, right, border;
};

std::vector<Canvas> Thumb(const ThumbLook& look) {
  Canvas bar(17, 21);
  bar.Fill(RoundRect(4, 0.5f, 14, 20.5f, 4), Horizontal(look.left, look.right, 4, 14));
  bar.Fill(RoundFrame(4, 0.5f, 14, 20.5f, 4, 1), Solid(look.border));
  // The bar alone on a clear ground: the track shows through its ends.
  return {bar.Crop(0, 0, 17, 6), bar.Crop(0, 10, 17, 1), bar.Crop(0, 15, 17, 6)};
}

const ThumbLook kThumbNormal = {Rgb(0xD6DDE2), Rgb(0xC8D0D6), Rgb(0xADB8C0)};
const ThumbLook kThumbHover = {Rgb(0xBCDDEE), Rgb(0xA6D0E6), Rgb(0x74B3D4)};
const ThumbLook kThumbDown = {Rgb(0x8FC4E0), Rgb(0x76B5D7), Rgb(0x3F93BF)};

std::vector<Canvas> Track() {
  Canvas c(17, 9);
  TrackBackground(c);
  return {c.Crop(0, 0, 17, 4), c.Crop(0, 4, 17, 1), c.Crop(0, 5, 17, 4)};
}

std::vector<Piece> TreeViewPieces() {
  std::vector<Piece> pieces;
  // Each group of pieces starts a shelf of its own.
  bool groupStart = false;
  auto group = [&groupStart] { groupStart = true; };
  auto add = [&](const std::string& name, Canvas image) {
    pieces.push_back({name, std::move(image), groupStart});
    groupStart = false;
  };

  add("BgHover", RowBackground(Rgb(0xF3F9FD), Rgb(0xE6F2FA), Rgb(0xCFE6F4), Rgb(0xC3E0F1)));
  add("BgSelect", RowBackground(Rgb(0xDDEFFA), Rgb(0xC6E3F5), Rgb(0x9ACBE6), Rgb(0x84BEDF)));
  add("BgDarkGray", Flat(Rgb(0xF3F3F3)));
  add("BgLightGray", Flat(Rgb(0xFEFEFE)));
  add("BgRoot", RowBackground(Rgb(0xFBFCFC), Rgb(0xEBEFF2), Rgb(0xFFFFFF), Rgb(0xD3DAE0)));
  add("BgBranch", RowBackground(Rgb(0xF7FBFD), Rgb(0xEAF4FA), Rgb(0xFFFFFF), Rgb(0xD2E6F1)));

  const std::pair<const char*, ButtonLook> kButtonStates[] = {{"Normal", kNormal}, {"Hover", kHover}, {"Down", kDown}};
  group();
  for (const auto& [state, look] : kButtonStates) add(std::string("ArrowUp") + state, ArrowButton(look, true));
  group();
  for (const auto& [state, look] : kButtonStates) add(std::string("ArrowDown") + state, ArrowButton(look, false));

  const std::pair<const char*, ThumbLook> kThumbStates[] = {
      {"Normal", kThumbNormal}, {"Hover", kThumbHover}, {"Down", kThumbDown}};
  for (const auto& [state, look] : kThumbStates) {
    std::vector<Canvas> thumb = Thumb(look);
    group();
    add(std::string("Thumb") + state + "T", thumb[0]);
    add(std::string("Thumb") + state + "C", thumb[1]);
    add(std::string("Thumb") + state + "B", thumb[2]);
  }
  std::vector<Canvas> track = Track();
  group();
  add("SpanT", track[0]);
  add("SpanC", track[1]);
  add("SpanB", track[2]);

  group();
  add("ExpandIcon", ExpandGlyph());
  add("CollapseIcon", CollapseGlyph());
  add("IcoArrow", BadgeArrow());
  add("IcoBox", Box());
  return pieces;
}

// The popup and tip background: a white panel with a soft grey rim and
// rounded corners, cut into nine pieces (5-pixel corners and edges).
std::vector<Piece> TipBackgroundPieces() {
  Canvas c(11, 11);
  c.Fill(RoundRect(0, 0, 11, 11, 4), Solid(Rgb(0xFFFFFF)));
  c.Fill(RoundFrame(0, 0, 11, 11, 4, 1), Solid(Rgb(0xA3ADB5)));
  const struct {
    const char* name;
    int x, y, width, height;
  } kSlices[] = {
      {"TopLeft", 0, 0, 5, 5},    {"Top", 5, 0, 1, 5},    {"TopRight", 6, 0, 5, 5},
      {"Left", 0, 5, 5, 1},       {"Center", 5, 5, 1, 1}, {"Right", 6, 5, 5, 1},
      {"BottomLeft", 0, 6, 5, 5}, {"Bottom", 5, 6, 1, 5}, {"BottomRight", 6, 6, 5, 5},
  };
  std::vector<Piece> pieces;
  for (const auto& s : kSlices) pieces.push_back({s.name, c.Crop(s.x, s.y, s.width, s.height), s.x == 0});
  return pieces;
}

// ---------------------------------------------------------------- output

bool WriteAtlas(const std::string& folder, const std::string& name, std::vector<Piece> pieces, int width) {
  if (!MakeDirs(folder)) return false;
  Canvas atlas = Pack(pieces, width);
  std::vector<uint8_t> png = EncodePng(atlas);
  std::string xml = AtlasXml(name, name + ".png", pieces);
  return WriteFile(folder + "/" + name + ".png", png.data(), png.size()) &&
         WriteFile(folder + "/" + name + ".xml", xml.data(), xml.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_theme OUTDIR\n");
    return 2;
  }
  std::string out = argv[1];
  if (!WriteAtlas(out + "/GameList", "TreeView", TreeViewPieces(), 53) ||
      !WriteAtlas(out + "/GameRoom", "TipBackground", TipBackgroundPieces(), 24)) {
    std::fprintf(stderr, "make_theme: cannot write the theme into %s\n", out.c_str());
    return 1;
  }
  return 0;
}
