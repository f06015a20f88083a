// Sound samples (effect resources) and sound streams (stream resources) as
// the resource manager builds and releases them. They would come from the
// sound system, which the panel never starts and which this engine gives no
// sample or stream loading: sound is off, and no sound resource is ever
// made.
#pragma once

namespace VRN {

// A sound sample from the file at path; null while sound is off.
void* LoadSoundSample(const char* path);

// A sound stream from the file at path; null while sound is off.
void* LoadSoundStream(const char* path);

// Releases a sample or stream of the two loaders above; null is ignored.
void ReleaseSoundObject(void* object);

}  // namespace VRN
