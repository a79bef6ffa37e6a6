// The in-match menu over the shot panel or the power panels (save, replay or nothing; quit;
// continue) and the score board drawn on the open shot panel.
#pragma once

#include <cstdint>

void ShotPanelMenu();
void PowerPanelMenu();
// One 40 ms step of each menu: 1 when the player has left it.
int ShotPanelMenuStep();
int PowerPanelMenuStep();

// The end points, this end's delivered stones and the blinking next stone, over frame 33.
void DrawScoreBoard();

// Where the score board shows the icon of stone k of the end, and which icon.
struct StoneIconSpot {
    int32_t x;
    int32_t y;
    uint32_t frame;  // 43 Blue, 44 Red
};
StoneIconSpot StoneIconFor(int k, uint8_t firstTeam);

// Advances the next stone's blink counter (Flow.NextStoneBlink) for DrawScoreBoard; 1 when the
// icon is shown.
int AdvanceNextStoneBlink();
