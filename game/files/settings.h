// The two sound switches, their two-byte file "cl_gm.cgd", and the gated sound starts through
// which every game sound is played.
#pragma once

#include <cstdint>

#include "ravlib.h"

int ReadSettings();
// 1 when the file now holds both switches; a failure is reported to the player.
int WriteSettings();
uint8_t GetEffectsOn();
void SetEffectsOn(uint8_t on);
uint8_t GetMusicOn();
void SetMusicOn(uint8_t on);

// Title-menu switches: flip, store, and for music start or stop the title music at once.
void ToggleEffects();
void ToggleMusic();

// Gated starts: effects by the effects switch, music by the music switch.
void PlayEffect(SoundChannel* channel);
void PlayMusic(SoundChannel* channel);
// The looping sound of a sliding stone: in the background slot, gated by the effects switch.
void PlayEffectLoop(SoundChannel* channel);
