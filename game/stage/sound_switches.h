// The two sound switches and the gated sound starts through which every game sound is played.
// The settings file that keeps the switches is files/settings.h's.
#pragma once

#include <cstdint>

#include "ravlib.h"

struct SoundSwitchesRecord {
    uint8_t EffectsOn, MusicOn;  // off until the settings file is read
};
extern SoundSwitchesRecord SoundSwitches;
// Both off, as at program start.
void ResetSoundSwitches();

uint8_t GetEffectsOn();
void SetEffectsOn(uint8_t on);
uint8_t GetMusicOn();
void SetMusicOn(uint8_t on);

// Gated starts: effects by the effects switch, music by the music switch.
void PlayEffect(SoundChannel* channel);
void PlayMusic(SoundChannel* channel);
// The looping sound of a sliding stone: in the background slot, gated by the effects switch.
void PlayEffectLoop(SoundChannel* channel);
