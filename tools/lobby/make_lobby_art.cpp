// Draws the sample lobby's own pictures from the pixel maps below:
//
//   make_lobby_art LOBBY AREA KEYWORD...
//       writes LOBBY/Area/AREA/Icon/{root,branch,game,web,room}.bmp and, for
//       each installed game named, LOBBY/Games/KEYWORD/Config/gameico.bmp
//
// The area icons replace the panel's built-in row bitmaps; the game icons
// are what an installed game brings along. All are 16x16 24-bit bitmaps in
// which white is transparent, as the tree draws them. It runs on the build
// machine and needs only the C++ standard library.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "host_files.h"

namespace {

struct Rgb {
  uint8_t r, g, b;
};

// Colours of the area icons; '.' is the transparent white.
const std::map<char, Rgb> kAreaPalette = {
    {'.', {255, 255, 255}}, {'K', {52, 58, 74}},    {'P', {120, 86, 200}}, {'p', {190, 170, 240}},
    {'T', {20, 150, 150}},  {'t', {140, 215, 210}}, {'A', {235, 120, 40}}, {'a', {250, 200, 150}},
    {'S', {60, 140, 230}},  {'s', {175, 210, 250}}, {'N', {150, 90, 50}},  {'n', {210, 160, 110}},
    {'E', {245, 245, 245}},
};

// The area's category root: a violet star.
const char* kRoot[16] = {
    "................", ".......KK.......", "......KppK......", "......KppK......",
    ".....KpPPpK.....", "KKKKKKpPPpKKKKKK", "KppppPPPPPPppppK", ".KpPPPPPPPPPPpK.",
    "..KpPPPPPPPPpK..", "...KPPPPPPPPK...", "...KPPPPPPPPK...", "..KPPPPKKPPPPK..",
    "..KPPPK..KPPPK..", ".KPPK......KPPK.", ".KKK........KKK.", "................",
};

// A branch: two stacked teal cards.
const char* kBranch[16] = {
    "................", "....KKKKKKKKK...", "....KtttttttK...", "....KtTTTTTtK...",
    ".KKKKKKKKKTtK...", ".KtttttttKTtK...", ".KtTTTTTtKTtK...", ".KtTtttTtKTtK...",
    ".KtTtttTtKTtK...", ".KtTtttTtKttK...", ".KtTtttTtKKKK...", ".KtTTTTTtK......",
    ".KtttttttK......", ".KKKKKKKKK......", "................", "................",
};

// A game without its own picture: an orange game pad.
const char* kGame[16] = {
    "................", "................", "................", "...KKKKKKKKKK...",
    "..KaaaaaaaaaaK..", ".KaAAAAAAAAAAaK.", ".KaAKAAAAAAKAaK.", "KaAKKKAAAAAAKAaK",
    "KaAAKAAAAAKAAKaK", "KaAAAAAAAAAKAAaK", "KaAAAAKKKKAAAAaK", "KaAAAK....KAAAaK",
    ".KAAK......KAAK.", "..KK........KK..", "................", "................",
};

// A web link: a blue globe.
const char* kWeb[16] = {
    "................", ".....KKKKKK.....", "...KKsSssSsKK...", "..KsSssSSssSsK..",
    ".KsSSsSSSSsSSsK.", ".KSSSSSSSSSSSSK.", "KssssssssssssssK", "KsSSsSSSSSSsSSsK",
    "KsSSsSSSSSSsSSsK", "KssssssssssssssK", ".KSSSSSSSSSSSSK.", ".KsSSsSSSSsSSsK.",
    "..KsSssSSssSsK..", "...KKsSssSsKK...", ".....KKKKKK.....", "................",
};

// A room: a round table with four brown chairs.
const char* kRoom[16] = {
    "................", "......KKKK......", "......KnnK......", "......KKKK......",
    "....KKKKKKKK....", "KKK.KssssssK.KKK", "KnK.KsSSSSsK.KnK", "KnK.KsSSSSsK.KnK",
    "KnK.KsSSSSsK.KnK", "KKK.KssssssK.KKK", "....KKKKKKKK....", "......KKKK......",
    "......KnnK......", "......KKKK......", "................", "................",
};

// Glyphs of the game pictures: 'B' is the game's own colour, 'b' a lighter
// tone of it, 'K' the outline, 'E' a drawn near-white; '.' is transparent.
const char* kSpade[16] = {
    ".KKKKKKKKKKKKKK.", "KbbbbbbbbbbbbbbK", "KbBBBBBKBBBBBBbK", "KbBBBBKEKBBBBBbK",
    "KbBBBKEEEKBBBBbK", "KbBBKEEEEEKBBBbK", "KbBKEEEEEEEKBBbK", "KbBKEEEEEEEKBBbK",
    "KbBKEEKEKEEKBBbK", "KbBBKKBEBKKBBBbK", "KbBBBBKEKBBBBBbK", "KbBBBKEEEKBBBBbK",
    "KbBBBKKKKKBBBBbK", "KbBBBBBBBBBBBBbK", "KbbbbbbbbbbbbbbK", ".KKKKKKKKKKKKKK.",
};

const char* kHeart[16] = {
    ".KKKKKKKKKKKKKK.", "KbbbbbbbbbbbbbbK", "KbBBBBBBBBBBBBbK", "KbBBKKBBBKKBBBbK",
    "KbBKEEKBKEEKBBbK", "KbKEEEEKEEEEKBbK", "KbKEEEEEEEEEKBbK", "KbKEEEEEEEEEKBbK",
    "KbBKEEEEEEEKBBbK", "KbBBKEEEEEKBBBbK", "KbBBBKEEEKBBBBbK", "KbBBBBKEKBBBBBbK",
    "KbBBBBBKBBBBBBbK", "KbBBBBBBBBBBBBbK", "KbbbbbbbbbbbbbbK", ".KKKKKKKKKKKKKK.",
};

// A round chess piece with its character ring.
const char* kPiece[16] = {
    "................", ".....KKKKKK.....", "...KKEEEEEEKK...", "..KEEbbbbbbEEK..",
    ".KEEbBBBBBBbEEK.", ".KEbBBEBBEBBbEK.", "KEEbBBEEEEBBbEEK", "KEEbBBBEEBBBbEEK",
    "KEEbBBEEEEBBbEEK", "KEEbBBBEEBBBbEEK", ".KEbBBEEEEBBbEK.", ".KEEbBBBBBBbEEK.",
    "..KEEbbbbbbEEK..", "...KKEEEEEEKK...", ".....KKKKKK.....", "................",
};

// A pool ball with its white number spot.
const char* kBall[16] = {
    "................", ".....KKKKKK.....", "...KKBBBBBBKK...", "..KBBbbBBBBBBK..",
    ".KBbbBBBBBBBBBK.", ".KBbBBKKKKBBBBK.", "KBBBBKEEEEKBBBBK", "KBBBKEEKKEEKBBBK",
    "KBBBKEEEKEEKBBBK", "KBBBKEEKEEEKBBBK", ".KBBBKEEEEKBBBK.", ".KBBBBKKKKBBBBK.",
    "..KBBBBBBBBBBK..", "...KKBBBBBBKK...", ".....KKKKKK.....", "................",
};

// A mahjong tile with a round mark.
const char* kTile[16] = {
    "...KKKKKKKKKK...", "...KEEEEEEEEKb..", "...KEEEEEEEEKb..", "...KEEBBBBEEKb..",
    "...KEBbbbbBEKb..", "...KEBbEEbBEKb..", "...KEBbEEbBEKb..", "...KEBbbbbBEKb..",
    "...KEEBBBBEEKb..", "...KEEEEEEEEKb..", "...KEEBEEBEEKb..", "...KEEEEEEEEKb..",
    "...KBBBBBBBBKb..", "...KKKKKKKKKKb..", "....bbbbbbbbbb..", "................",
};

struct GamePicture {
  const char* keyword;
  const char* const* glyph;
  Rgb colour;
};

// The pictures of the games that the sample lobby can have installed.
const GamePicture kPictures[] = {
    {"xcddz", kSpade, {40, 110, 200}},   // 星辰斗地主
    {"jpsj", kHeart, {200, 50, 60}},     // 金牌升级
    {"cwxzmj", kTile, {30, 150, 90}},    // 川味血战麻将
    {"xczgxq", kPiece, {190, 40, 40}},   // 星辰中国象棋
    {"chtq", kBall, {235, 170, 20}},     // 彩虹台球
};

Rgb Lighter(Rgb c) {
  return {static_cast<uint8_t>((c.r + 255 * 2) / 3), static_cast<uint8_t>((c.g + 255 * 2) / 3),
          static_cast<uint8_t>((c.b + 255 * 2) / 3)};
}

// A 16x16 bottom-up 24-bit BMP of the map in the palette.
std::vector<uint8_t> Bitmap(const char* const* map, const std::map<char, Rgb>& palette) {
  constexpr int kSize = 16;
  constexpr int kRowBytes = kSize * 3;  // already a multiple of 4
  constexpr int kPixelBytes = kRowBytes * kSize;
  constexpr int kOffset = 14 + 40;
  std::vector<uint8_t> file(kOffset + kPixelBytes, 0);
  auto put16 = [&](size_t at, uint16_t v) {
    file[at] = v & 0xFF;
    file[at + 1] = v >> 8;
  };
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = (v >> (8 * i)) & 0xFF;
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, kOffset + kPixelBytes);
  put32(10, kOffset);
  put32(14, 40);
  put32(18, kSize);
  put32(22, kSize);
  put16(26, 1);
  put16(28, 24);
  put32(34, kPixelBytes);
  for (int y = 0; y < kSize; ++y) {
    const char* row = map[kSize - 1 - y];
    for (int x = 0; x < kSize; ++x) {
      const Rgb c = palette.at(row[x]);
      uint8_t* p = &file[kOffset + y * kRowBytes + x * 3];
      p[0] = c.b;
      p[1] = c.g;
      p[2] = c.r;
    }
  }
  return file;
}

bool Write(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
  if (!MakeDirs(folder) || !WriteFile(folder + "/" + name, bytes.data(), bytes.size())) {
    std::fprintf(stderr, "make_lobby_art: cannot write %s/%s\n", folder.c_str(), name.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_lobby_art LOBBY AREA KEYWORD...\n");
    return 2;
  }
  const std::string lobby = argv[1];
  const std::string icons = lobby + "/Area/" + argv[2] + "/Icon";
  bool ok = Write(icons, "root.bmp", Bitmap(kRoot, kAreaPalette)) &&
            Write(icons, "branch.bmp", Bitmap(kBranch, kAreaPalette)) &&
            Write(icons, "game.bmp", Bitmap(kGame, kAreaPalette)) &&
            Write(icons, "web.bmp", Bitmap(kWeb, kAreaPalette)) &&
            Write(icons, "room.bmp", Bitmap(kRoom, kAreaPalette));
  for (int i = 3; ok && i < argc; ++i) {
    const GamePicture* game = std::find_if(std::begin(kPictures), std::end(kPictures),
                                           [&](const GamePicture& p) { return argv[i] == std::string(p.keyword); });
    if (game == std::end(kPictures)) {
      std::fprintf(stderr, "make_lobby_art: no picture for the game %s\n", argv[i]);
      return 1;
    }
    const std::map<char, Rgb> palette = {
        {'.', {255, 255, 255}}, {'K', {40, 40, 48}}, {'E', {248, 248, 244}},
        {'B', game->colour},    {'b', Lighter(game->colour)},
    };
    ok = Write(lobby + "/Games/" + game->keyword + "/Config", "gameico.bmp", Bitmap(game->glyph, palette));
  }
  return ok ? 0 : 1;
}
