/*
 * Both loaders give null and the release does nothing, so no sound resource exists.
 */
#include "engine/sound_resources.h"

namespace VRN {

void* LoadSoundSample(const char*) { return nullptr; }

void* LoadSoundStream(const char*) { return nullptr; }

void ReleaseSoundObject(void*) {}

}  // namespace VRN
