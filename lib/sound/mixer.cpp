// The software mixer: the four effect entries of the channel table, the looping background
// channel, and the adding of one block of each playing sound into the mixing block.
#include <cstddef>

#include "sound.h"

namespace {

// Entry 0 is never used for playing; a channel's slot names its entry, 0 meaning none.
constexpr uint32_t kTableEntries = 5;
SoundChannel* g_table[kTableEntries];
SoundChannel* g_background;

// A slot value that names a real entry of the table (0 included); anything larger names none.
bool SlotInTable(uint32_t slot) { return slot < kTableEntries; }

// The samples of the channel's next block, or null when there is none to play: no wave, no
// samples, or a play position at or past the end of the sound.
const int16_t* NextBlock(const SoundChannel* channel) {
    const Wave* wave = channel->wave;
    if (wave == nullptr || wave->samples == nullptr || channel->block >= wave->blockCount) return nullptr;
    return wave->samples + (size_t)channel->block * kBlockSamples;
}

// Adds one block into the mixing block. Sums keep their low 16 bits, taken as signed.
void AddBlock(const int16_t* source) {
    int16_t* mix = RavMixBlock();
    if (mix == nullptr) return;
    // Each sum saturates: wrapping would turn every loud moment into a full-scale click.
    for (uint32_t i = 0; i < kBlockSamples; ++i) {
        int32_t sum = (int32_t)mix[i] + source[i];
        mix[i] = (int16_t)(sum > 32767 ? 32767 : sum < -32768 ? -32768 : sum);
    }
}

// Empties the entry the channel's slot names, if that entry holds this channel. A slot value
// that was changed behind the table's back never names another channel's entry, nor one
// outside the table.
void LeaveEntry(const SoundChannel* channel) {
    if (SlotInTable(channel->slot) && g_table[channel->slot] == channel) g_table[channel->slot] = nullptr;
}

// The effect is over: out of the table, slot and position cleared.
void EndEffect(SoundChannel* channel) {
    LeaveEntry(channel);
    channel->block = 0;
    channel->slot = 0;
}

}  // namespace

void RavResetChannels() {
    g_background = nullptr;
    for (SoundChannel*& entry : g_table) entry = nullptr;
}

void RavMixPlaying() {
    if (g_background != nullptr) CarryBGSound(g_background);
    for (uint32_t entry = 1; entry < kTableEntries; ++entry) {
        SoundChannel* channel = g_table[entry];
        if (channel == nullptr) continue;
        // An entry plays only while its channel's slot names it; otherwise (the record was
        // re-bound or its slot rewritten while playing) the entry is stale and would never end.
        if (channel->slot != entry) {
            g_table[entry] = nullptr;
            continue;
        }
        CarrySound(channel);
    }
}

RAVLIB_API void CarrySound(SoundChannel* channel) {
    if (channel == nullptr) return;
    const int16_t* block = NextBlock(channel);
    if (block == nullptr) {  // nothing (left) to play: the effect is over
        EndEffect(channel);
        return;
    }
    AddBlock(block);
    if (++channel->block >= channel->wave->blockCount) EndEffect(channel);
}

RAVLIB_API void CarryBGSound(SoundChannel* channel) {
    if (channel == nullptr) return;
    const int16_t* block = NextBlock(channel);
    if (block == nullptr) {
        // A background with nothing to play would never reach its loop point: drop it.
        channel->block = 0;
        if (g_background == channel) g_background = nullptr;
        return;
    }
    AddBlock(block);
    if (++channel->block >= channel->wave->blockCount) channel->block = 0;
}

RAVLIB_API int InitSound(SoundChannel* channel, Wave* wave) {
    if (channel == nullptr) return 0;
    channel->slot = 0;
    channel->block = 0;
    if (wave == nullptr) return 0;
    channel->wave = wave;
    return 1;
}

RAVLIB_API void ReviveSound(SoundChannel* channel) {
    if (channel == nullptr) return;
    // A sound that is playing restarts rather than plays twice.
    LeaveEntry(channel);
    channel->block = 0;
    for (uint32_t entry = 1; entry < kTableEntries; ++entry) {
        if (g_table[entry] == nullptr) {
            g_table[entry] = channel;
            channel->slot = (uint8_t)entry;
            return;
        }
    }
}

RAVLIB_API void StopSound(SoundChannel* channel) {
    if (channel == nullptr || channel->slot == 0) return;
    LeaveEntry(channel);
    channel->slot = 0;
}

RAVLIB_API void ReviveBGSound(SoundChannel* channel) {
    if (channel == nullptr) return;
    channel->block = 0;
    g_background = channel;
}

RAVLIB_API void StopBGSound(void) { g_background = nullptr; }
