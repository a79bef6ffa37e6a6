// The sound subsystem's shared internals: the block size and the link between the output
// (speaker.cpp) and the channel table (mixer.cpp). Not exported.
#pragma once

#include <cstdint>

#include "ravlib.h"

// One block of mixing and output: 1100 signed 16-bit mono samples, 2200 bytes.
constexpr uint32_t kBlockSamples = 1100;
constexpr uint32_t kBlockBytes = kBlockSamples * 2;

// The mixing block that the channels add into, or null while the output is not running.
int16_t* RavMixBlock();

// Mixes the background channel and then table entries 1 to 4 into the mixing block.
void RavMixPlaying();

// Empties the background channel and all five table entries.
void RavResetChannels();
