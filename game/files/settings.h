// The sound switches' two-byte file "cl_gm.cgd" (the switches and the sound starts they gate are
// the stage's, stage/sound_switches.h).
#pragma once

#include <cstdint>

int ReadSettings();
// 1 when the file now holds both switches; a failure is reported to the player.
int WriteSettings();
// Title-menu switches: flip, store, and for music start or stop the title music at once.
void ToggleEffects();
void ToggleMusic();
