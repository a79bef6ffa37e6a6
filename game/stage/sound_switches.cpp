// The sound switches and the starts they gate.
#include "stage/sound_switches.h"

SoundSwitchesRecord SoundSwitches;

void ResetSoundSwitches() { SoundSwitches = SoundSwitchesRecord{}; }

uint8_t GetEffectsOn() { return SoundSwitches.EffectsOn; }
void SetEffectsOn(uint8_t on) { SoundSwitches.EffectsOn = on; }
uint8_t GetMusicOn() { return SoundSwitches.MusicOn; }
void SetMusicOn(uint8_t on) { SoundSwitches.MusicOn = on; }

void PlayEffect(SoundChannel* channel) {
    if (SoundSwitches.EffectsOn != 0) ReviveSound(channel);
}

void PlayMusic(SoundChannel* channel) {
    if (SoundSwitches.MusicOn != 0) ReviveBGSound(channel);
}

void PlayEffectLoop(SoundChannel* channel) {
    if (SoundSwitches.EffectsOn != 0) ReviveBGSound(channel);
}
