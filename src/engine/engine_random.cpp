/*
 * One process-wide seed, advanced by every RandomRange call and read or replaced whole by the
 * other two functions.
 */
#include "engine/engine_random.h"

namespace VRN {
namespace {

uint32_t g_seed = 0;

}  // namespace

void SetRandomSeed(uint32_t seed) { g_seed = seed; }

uint32_t GetRandomSeed() { return g_seed; }

float RandomRange(float low, float high) {
  g_seed = g_seed * 214013u + 2531011u;
  return low + (high - low) * static_cast<float>(g_seed >> 16) * (65537.0f / 4294967296.0f);
}

}  // namespace VRN
