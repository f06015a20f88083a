// The engine's pseudo-random numbers: one 32-bit seed for the process,
// seeded from the tick count at the end of start-up.
#pragma once

#include <cstdint>

namespace VRN {

void SetRandomSeed(uint32_t seed);
uint32_t GetRandomSeed();

// Advances the seed (seed * 214013 + 2531011) and maps its high 16 bits
// onto [low, high]: low + (high - low) * (seed >> 16) * 65537 / 2^32.
float RandomRange(float low, float high);

}  // namespace VRN
