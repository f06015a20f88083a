// Engine textures: images decoded from PNG, JPEG, BMP or uncompressed
// true-colour TGA bytes into premultiplied 32-bit pixels, kept in the
// process-wide texture pool and referred to by handle. The kind of an
// image is told by its first bytes, never by a file name.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace VRN {

// Slots of the texture pool; handles run from 1 to TEXTURE_POOL_SLOTS - 1.
constexpr unsigned TEXTURE_POOL_SLOTS = 65536;

struct Texture {
  int width = 0;
  int height = 0;
  // Top row first, each pixel premultiplied 0xAARRGGBB (B, G, R, A in
  // memory, the layout of a 32-bit DIB section).
  std::vector<uint32_t> pixels;
  // Set when the texture enters the pool: whether every pixel is opaque
  // (drawing it over something needs no blending), and a number no other
  // texture of this process gets, so what was made from it can be told
  // apart from what a later texture in the same slot makes.
  bool opaque = false;
  uint64_t serial = 0;
};

// Decodes the image in size bytes of data. PNG (any colour type and bit
// depth), baseline and progressive JPEG (grey or colour), BMP (uncompressed
// 24 and 32 bits per pixel) and TGA (uncompressed true colour, 24 and 32
// bits, no image id). Null for any other kind, for a damaged or truncated
// image and when memory runs out.
std::unique_ptr<Texture> DecodeTexture(const void* data, unsigned long size);

// Decodes the image and puts it into the texture pool. Its handle, or 0
// when it cannot be decoded or the pool is full.
unsigned CreateTexture(const void* data, unsigned long size);

// Makes the texture pool when it is not there yet (start-up does, first
// use otherwise); false when its slots cannot be had.
bool StartTexturePool();

// The texture of handle, or null.
const Texture* GetTexture(unsigned handle);

// Destroys the texture of handle and frees its slot; 0 is ignored.
void ReleaseTexture(unsigned handle);

}  // namespace VRN
